#include "platform/NameBytesValidator.h"

#include "platform/TextCodec.h"

NameBytesValidator::NameBytesValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State NameBytesValidator::validate(QString& input, int& pos) const {
    TextCodec::FittedText fitted = TextCodec::fitToBytes(input, pos, maxBytes_);
    if (fitted.text.size() != input.size()) {
        input = std::move(fitted.text);
        pos = int(fitted.cursor);
    }
    return Acceptable;
}
