#include "platform/NameBytesValidator.h"

#include "platform/TextCodec.h"

NameBytesValidator::NameBytesValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State NameBytesValidator::validate(QString& input, int& pos) const {
    const TextCodec::FittedText encodable = TextCodec::dropUnencodable(input, pos);
    TextCodec::FittedText fitted =
        TextCodec::fitToBytes(encodable.text, encodable.cursor, maxBytes_);
    if (fitted.text.size() != input.size()) {
        input = std::move(fitted.text);
        pos = int(fitted.cursor);
    }
    return Acceptable;
}
