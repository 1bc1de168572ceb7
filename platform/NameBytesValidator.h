#pragma once
#include <QValidator>

#include <cstddef>

// A name box whose text the processor keeps in a fixed number of GBK bytes (a Chinese letter
// takes two): a character GBK cannot encode is not taken, and what does not fit is cut at a
// whole character, from what was just typed or pasted, so the box shows exactly what will be
// stored. A box counting letters let 11 Chinese letters stand in a 14-byte preset name, of which
// 7 were stored; a box taking every character showed "A😀é" for a name stored as "A?é".
// A character takes at least one byte, so the box holds at most maxBytes characters too; a
// character limit of the box's own would cut a paste short before a refused character left it.
class NameBytesValidator : public QValidator {
    Q_OBJECT
public:
    NameBytesValidator(std::size_t maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::size_t maxBytes_;
};
