#pragma once
#include <QWidget>

class QTimer;

// The start-up splash: a frameless window with a drawing of the processor, the program's
// name, its version and "Loading Program....". The main window hides it once it is shown;
// failing that it closes itself after its own time-out.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    static constexpr int TimeOutMs = 1000;
    static constexpr const char* LoadingText = "Loading Program....";

    // Shows the splash and starts its time-out.
    void start();
    // Hides the splash when it is showing.
    void hideIfShowing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timeOut_;
};
