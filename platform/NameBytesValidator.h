#pragma once
#include <QString>
#include <QValidator>

#include <cstddef>

// A name box whose text the processor keeps in a fixed number of GBK bytes (a Chinese letter
// takes two): a control character (a line break, a tab) and a character GBK cannot encode are
// not taken, and what does not fit is cut at a whole character, from what was just typed or
// pasted, so the box shows exactly what will be stored. A box counting letters would let 11
// Chinese letters stand in a 14-byte preset name, of which 7 are stored; a box taking every
// character would show "A😀é" for a name stored as "A?é", and a pasted cell's line break as a
// blank where the processor stores a break that splits the name.
// A character takes at least one byte, so the box holds at most maxBytes characters too; a
// character limit of the box's own would cut a paste short before a refused character left it.
// What it leaves out is told (refused), so that the box can show why.
class NameBytesValidator : public QValidator {
    Q_OBJECT
public:
    // What a text lost to the name's rules.
    struct Refusal {
        bool control = false;     // a control character (line break, tab ...)
        QString unencodable;      // the characters GBK cannot encode, each once, as given
        bool noRoom = false;      // characters cut because the name was full
        std::size_t maxBytes = 0; // the name's size in bytes
    };

    NameBytesValidator(std::size_t maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

signals:
    // Something of a text given to validate was left out, and why.
    void refused(const NameBytesValidator::Refusal& refusal) const;

private:
    std::size_t maxBytes_;
};
