#pragma once
#include <QString>

// Text for a word-wrapped label. Qt breaks a line between any two Chinese characters, so
// "设置" could end one line and start the next as "设" and "置". Chinese has no spaces
// between words, so the only sure word ends are spaces and punctuation: a WORD JOINER
// (U+2060, not drawn) goes between neighbouring letters or digits where one is a Chinese
// character, and a line breaks only at a space or after punctuation. Other text is left as
// it is.
QString keepWordsTogether(const QString& text);

// The text without the joiners keepWordsTogether put in: what the user reads.
QString withoutWordJoiners(QString text);
