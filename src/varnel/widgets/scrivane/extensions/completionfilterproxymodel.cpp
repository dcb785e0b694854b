#include "varnel/widgets/scrivane/extensions/completionfilterproxymodel.h"

namespace varnel {

namespace {

// The code point starting at index i of text, moving i past it; a lone surrogate
// stands for itself.
char32_t nextCodePoint(QStringView text, qsizetype &i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

// One simple lower-case mapping per code point: unlike QString::toLower() it never
// changes a text's length, so lower-cased positions stay those of the original.
// QChar leaves U+0130 alone because its full mapping takes two characters; its
// simple mapping is "i".
char32_t lowerCodePoint(char32_t c)
{
    return c == U'\u0130' ? U'i' : QChar::toLower(c);
}

void lowerCodePoints(QStringView text, std::u32string &out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size();)
        out.push_back(lowerCodePoint(nextCodePoint(text, i)));
}

// UTF-16 order puts characters beyond the Basic Multilingual Plane before U+E000 to
// U+FFFF; code point order puts them after.
bool lessByCodePoint(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextCodePoint(a, i);
        const char32_t y = nextCodePoint(b, j);
        if (x != y)
            return x < y;
    }
    return i == a.size() && j < b.size();
}

QStringView orderText(const QCodeCompletionItemPtr &item)
{
    if (!item)
        return {};
    if (item->sortText && !item->sortText->isEmpty())
        return *item->sortText;
    return item->label;
}

} // namespace

bool CompletionFilterProxyModel::RankKey::operator<(const RankKey &other) const
{
    if (matchType != other.matchType)
        return matchType < other.matchType;
    if (length != other.length)
        return length < other.length;
    return similarity > other.similarity;
}

CompletionFilterProxyModel::CompletionFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{ }

CompletionFilterProxyModel::~CompletionFilterProxyModel() = default;

QString CompletionFilterProxyModel::filterWord() const
{
    return _word;
}

void CompletionFilterProxyModel::setFilterWord(const QString &word)
{
    _word = word;
    lowerCodePoints(_word, _lowerWord);
    forgetRankKeys();
    invalidate();
    sort(0);
}

void CompletionFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (model != sourceModel()) {
        for (const QMetaObject::Connection &connection : std::as_const(_sourceConnections))
            disconnect(connection);
        _sourceConnections.clear();
        forgetRankKeys();
        if (model) {
            // Connected ahead of the base class's own handlers, so that the keys are
            // gone before it re-filters and re-sorts on the same signal.
            const auto forget = [this] { forgetRankKeys(); };
            _sourceConnections = {
                connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget),
                connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
                connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget),
                connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
                connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, forget),
                connect(model, &QAbstractItemModel::dataChanged, this, forget),
            };
        }
    }
    QSortFilterProxyModel::setSourceModel(model);
}

QVariant CompletionFilterProxyModel::data(const QModelIndex &index, int role) const
{
    // Assistive technologies read this role before the display text, whose markup
    // only the HTML delegate turns into bold characters: they read the plain text.
    if (role == Qt::AccessibleTextRole) {
        const QVariant own = QSortFilterProxyModel::data(index, role);
        return own.isValid() ? own : QSortFilterProxyModel::data(index, Qt::DisplayRole);
    }
    if (role == Qt::DisplayRole && !_word.isEmpty()) {
        const QModelIndex sourceIndex = mapToSource(index);
        if (sourceIndex.isValid()) {
            if (const QCodeCompletionItemPtr item = itemAt(sourceIndex))
                return _highlight(item->label, _word);
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool CompletionFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (_word.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return false;
    const QCodeCompletionItemPtr item = itemAt(index);
    if (!item)
        return false;
    const RankKey key = _score(*item);
    if (!sourceParent.isValid())
        rememberRankKey(sourceRow, key);
    return key.matchType != NoMatch;
}

bool CompletionFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (_word.isEmpty())
        return lessByCodePoint(orderText(itemAt(left)), orderText(itemAt(right)));
    return rankKeyAt(left) < rankKeyAt(right);
}

QString CompletionFilterProxyModel::_highlight(QStringView text, QStringView pattern)
{
    static const QString open = QStringLiteral("<b>");
    static const QString close = QStringLiteral("</b>");
    std::u32string lowerPattern;
    lowerCodePoints(pattern, lowerPattern);
    QString result;
    result.reserve(text.size() + qsizetype(lowerPattern.size()) * (open.size() + close.size()));
    size_t matched = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        const char32_t c = lowerCodePoint(nextCodePoint(text, i));
        // A character beyond the Basic Multilingual Plane goes in whole, both halves.
        const QStringView character = text.sliced(start, i - start);
        if (matched < lowerPattern.size() && c == lowerPattern[matched]) {
            result += open;
            result += character;
            result += close;
            ++matched;
        } else {
            result += character;
        }
    }
    return result;
}

CompletionFilterProxyModel::RankKey CompletionFilterProxyModel::_score(const QCodeCompletionItem &item) const
{
    lowerCodePoints(item.label, _lowerLabel);
    const std::u32string_view word = _lowerWord;
    const std::u32string_view text = _lowerLabel;
    RankKey key;
    key.known = true;
    key.length = int(text.size());
    if (text.starts_with(word))
        key.matchType = Prefix;
    else if (text.find(word) != std::u32string_view::npos)
        key.matchType = Substring;
    else if (_isSubsequence(word, text))
        key.matchType = Subsequence;
    else
        key.matchType = NoMatch;
    // A word found whole in the label scores the full 100: only subsequence
    // matches need the similarity worked out.
    key.similarity = key.matchType == Subsequence ? partialRatio(word, text) : Similarity(1, 1);
    return key;
}

bool CompletionFilterProxyModel::_isSubsequence(std::u32string_view pattern, std::u32string_view text)
{
    size_t found = 0;
    for (size_t k = 0; k < text.size() && found < pattern.size(); ++k) {
        if (text[k] == pattern[found])
            ++found;
    }
    return found == pattern.size();
}

QCodeCompletionItemPtr CompletionFilterProxyModel::itemAt(const QModelIndex &sourceIndex) const
{
    return sourceIndex.data(Qt::UserRole).value<QCodeCompletionItemPtr>();
}

CompletionFilterProxyModel::RankKey
CompletionFilterProxyModel::rankKeyAt(const QModelIndex &sourceIndex) const
{
    const bool topLevel = !sourceIndex.parent().isValid();
    const int row = sourceIndex.row();
    if (topLevel && row >= 0 && size_t(row) < _rankKeys.size() && _rankKeys[size_t(row)].known)
        return _rankKeys[size_t(row)];
    const QCodeCompletionItemPtr item = itemAt(sourceIndex);
    if (!item)
        return RankKey();
    const RankKey key = _score(*item);
    if (topLevel)
        rememberRankKey(row, key);
    return key;
}

void CompletionFilterProxyModel::rememberRankKey(int sourceRow, const RankKey &key) const
{
    if (sourceRow < 0)
        return;
    if (size_t(sourceRow) >= _rankKeys.size())
        _rankKeys.resize(std::max(size_t(sourceRow) + 1, size_t(sourceModel()->rowCount())));
    _rankKeys[size_t(sourceRow)] = key;
}

void CompletionFilterProxyModel::forgetRankKeys()
{
    _rankKeys.clear();
}

} // namespace varnel
