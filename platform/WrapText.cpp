/*
 * Puts word joiners between neighbouring letters or digits when either one is a Han character, and
 * takes them out again.
 */
#include "platform/WrapText.h"

#include <QChar>
#include <QList>

#include <string>

namespace {
constexpr char32_t WordJoiner = 0x2060;

bool isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han;
}

bool isWordCharacter(char32_t c) {
    return QChar::isLetterOrNumber(c);
}
} // namespace

QString keepWordsTogether(const QString& text) {
    // Working on UCS-4 code points means a Han character outside the Basic Multilingual Plane is
    // one element, not a surrogate pair.
    const QList<uint> in = text.toUcs4();
    std::u32string out;
    // The worst case is a joiner after every character but the first, which is under twice the
    // length.
    out.reserve(std::size_t(in.size()) * 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        if (i > 0) {
            const char32_t before = in[i - 1];
            // "设置" becomes 设, joiner, 置; "中A" also gets one, while "A1", "设," and "设 置" get none.
            if (isWordCharacter(before) && isWordCharacter(c) && (isHan(before) || isHan(c)))
                out.push_back(WordJoiner);
        }
        out.push_back(c);
    }
    return QString::fromStdU32String(out);
}

QString withoutWordJoiners(QString text) {
    // Every U+2060 is removed, including any that were in the text before keepWordsTogether ran.
    return text.remove(QChar(WordJoiner));
}
