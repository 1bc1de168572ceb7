#pragma once
#include "device/CommandSink.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>

class LUnitControl;

// The editor's main window. Its members are spread over several source files by concern
// (shell, exchange, transfers, services, strips, meters); the names are the program's own.
class TfmMain : public QMainWindow, public CommandSink {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // ---- shell -------------------------------------------------------------------------
    LUnitControl* Model = nullptr;     // the device parameter model, lives for the whole run
    QString Language = "English";      // "English" or "ChineseGB"
    std::uint8_t ExitConfirmed = 0;    // 1 after the exit dialog's OK
    std::uint8_t Connected = 0;        // 1 after a successful identity check
    std::uint8_t Online = 0;           // 1 from the connect reply until failure or disconnect
    int LitChannel = 0;                // channel whose strip the block diagram lit

    // Looks a text up by key in the current language's table.
    QString Translate(const QString& key) const;

    // ---- device exchange ------------------------------------------------------------------
    int DeviceId = 1;                  // unit id in every frame, 1..254
    std::uint32_t DeviceIp = 0;        // processor's IPv4 address, first octet in the lowest byte
    std::uint8_t Connecting = 0;       // 1 from opening a link until reply 16
    std::uint8_t BulkUpdate = 0;       // while 1, setters and change handlers send nothing
    int AckAction = 0;                 // what the next MCS_ACK triggers
    int CurrentPreset = 0;             // 0 = F00, n = Un
    QString ComPortName;               // the connected serial port's name

    // Serialises the frame and hands it to the open link; dropped without a link.
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override;
    bool IsBulkUpdate() const override { return BulkUpdate != 0; }
    std::uint8_t GetDeviceId() const override { return static_cast<std::uint8_t>(DeviceId); }
    bool IsOnline() const { return Online != 0; }
    bool GetBulkUpdate() const { return BulkUpdate != 0; }
    void SetBulkUpdate(int flag) { BulkUpdate = flag != 0 ? 1 : 0; }
};

extern TfmMain* fmMain;
