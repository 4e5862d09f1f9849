#include "views/MessageListKeys.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace listkeys {

QString Fold(QStringView text) {
    // Plain ASCII needs no decomposition: most headers take this path.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return text.toString().toCaseFolded();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!c.isMark()) out.append(c);
    return out.toCaseFolded();
}

std::string FoldUtf8(const char* text, size_t len) {
    bool ascii = true;
    for (size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(text, len);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return Fold(QString::fromUtf8(text, static_cast<qsizetype>(len))).toStdString();
}

std::vector<uint32_t> CollationRanks(const std::vector<std::string_view>& folded) {
    // The C locale collates by code point and knows no numeric mode: the
    // list then sorts as the common (root) order does.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Equal texts share one key: a mailbox repeats its senders, recipients and threads' subjects.
    std::unordered_map<std::string_view, uint32_t> uniqueOf;
    uniqueOf.reserve(folded.size());
    std::vector<uint32_t> uniqueOfRow(folded.size());
    std::vector<std::string_view> uniques;
    for (size_t i = 0; i < folded.size(); ++i) {
        const auto [at, added] = uniqueOf.try_emplace(folded[i], static_cast<uint32_t>(uniques.size()));
        if (added) uniques.push_back(folded[i]);
        uniqueOfRow[i] = at->second;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(uniques.size());
    for (std::string_view text : uniques)
        keys.push_back(collator.sortKey(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    std::vector<uint32_t> order(uniques.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    // Texts that differ may still collate equal: they share a rank.
    std::vector<uint32_t> uniqueRank(uniques.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0) ++rank;
        uniqueRank[order[i]] = rank;
    }
    std::vector<uint32_t> ranks(folded.size());
    for (size_t i = 0; i < folded.size(); ++i) ranks[i] = uniqueRank[uniqueOfRow[i]];
    return ranks;
}

}  // namespace listkeys
