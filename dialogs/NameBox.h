#pragma once
#include "platform/NameBytesValidator.h"
#include "services/Translator.h"

#include <QString>

#include <cstddef>

class QLineEdit;

// The name boxes of the dialogs (a preset name, a channel name, the channel name list).
namespace NameBox {

// Makes box take only what the processor keeps in a name of maxBytes bytes (see
// NameBytesValidator). What it leaves out of what the user types or pastes is told under it
// at once, in the program's language, with a beep (see InputHint).
void limit(QLineEdit& box, std::size_t maxBytes, const Translator& texts);

// Why a text lost what it lost, one line a reason.
QString refusalText(const NameBytesValidator::Refusal& refusal, const Translator& texts);

} // namespace NameBox
