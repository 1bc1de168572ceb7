/*
 * Edits the box's text in place through three TextCodec passes (control characters, unencodable
 * characters, byte fit), each carrying the cursor along, and emits refused with what was lost and
 * why.
 */
#include "platform/NameBytesValidator.h"

#include "platform/TextCodec.h"

NameBytesValidator::NameBytesValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State NameBytesValidator::validate(QString& input, int& pos) const {
    const TextCodec::FittedText plain = TextCodec::dropControls(input, pos);
    const TextCodec::FittedText encodable = TextCodec::dropUnencodable(plain.text, plain.cursor);
    TextCodec::FittedText fitted =
        TextCodec::fitToBytes(encodable.text, encodable.cursor, maxBytes_);
    // An output as long as the input is taken to mean that nothing was dropped.
    if (fitted.text.size() == input.size()) return Acceptable;

    Refusal refusal;
    refusal.maxBytes = maxBytes_;
    refusal.control = plain.text.size() != input.size();
    refusal.noRoom = fitted.text.size() != encodable.text.size();
    if (encodable.text.size() != plain.text.size()) {
        // The characters dropUnencodable left out, each once (a surrogate pair whole).
        for (qsizetype i = 0; i < plain.text.size();) {
            const qsizetype n = plain.text[i].isHighSurrogate() && i + 1 < plain.text.size() &&
                                        plain.text[i + 1].isLowSurrogate()
                                    ? 2
                                    : 1;
            const QString ch = plain.text.mid(i, n);
            const bool loneHalf = n == 1 && ch[0].isSurrogate(); // no character to show
            // Each character is tested alone and listed if dropUnencodable removes it; lone
            // surrogate halves and repeats are left out.
            if (!loneHalf && TextCodec::dropUnencodable(ch, 0).text.isEmpty() &&
                !refusal.unencodable.contains(ch))
                refusal.unencodable += ch;
            i += n;
        }
    }
    input = std::move(fitted.text);
    pos = int(fitted.cursor);
    emit refused(refusal);
    // Acceptable is returned here too, since input and pos already hold the trimmed text.
    return Acceptable;
}
