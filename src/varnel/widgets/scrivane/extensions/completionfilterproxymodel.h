#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/partialratio.h"

#include <QList>
#include <QSortFilterProxyModel>

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

/// Filters and ranks completion proposals by the word being typed.
///
/// With a filter word, a row stays when the characters of the word appear in its
/// item's label in order, ignoring case. Rows rank by how the word matches (a
/// prefix, then a substring, then only in order), then by the label's length,
/// shorter first, then by partialRatio(), higher first; ties keep the source order.
/// The display text wraps each matched character in "<b>" and "</b>" and escapes
/// nothing, for an HTML item delegate; the accessible text is the source's plain
/// display text. With the empty word every row stays, shown plainly, ordered by
/// sort text (or label, where an item has no sort text) in code point order. Rows
/// are read through Qt::UserRole of the source model, which must hand out
/// QCodeCompletionItemPtr values as CompletionListModel does.
///
/// Lengths and positions count code points, and case is ignored by mapping each code
/// point to its simple lower case, alike for filtering, ranking and highlighting.
/// Until the first setFilterWord() the proxy keeps the source order.
class VARNEL_EXPORT CompletionFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CompletionFilterProxyModel(QObject *parent = nullptr);
    ~CompletionFilterProxyModel() override;

    QString filterWord() const;
    /// Re-filters and re-sorts at once; from the first call on, the proxy sorts by
    /// column 0 and keeps its rows ranked across resets of the source model.
    void setFilterWord(const QString &word);

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    enum MatchType { Prefix, Substring, Subsequence, NoMatch };

    struct RankKey
    {
        MatchType matchType = NoMatch;
        int length = 0;
        Similarity similarity {0, 1};
        bool known = false;

        bool operator<(const RankKey &other) const;
    };

    static QString _highlight(QStringView text, QStringView pattern);
    RankKey _score(const QCodeCompletionItem &item) const;
    static bool _isSubsequence(std::u32string_view pattern, std::u32string_view text);

    QCodeCompletionItemPtr itemAt(const QModelIndex &sourceIndex) const;
    RankKey rankKeyAt(const QModelIndex &sourceIndex) const;
    void rememberRankKey(int sourceRow, const RankKey &key) const;
    void forgetRankKeys();

    QString _word;
    std::u32string _lowerWord;
    // The keys are pure functions of the word and the item, so they hold until the
    // word or the source's rows change; sorting would otherwise score each row
    // anew on every comparison.
    mutable std::vector<RankKey> _rankKeys;
    mutable std::u32string _lowerLabel;
    QList<QMetaObject::Connection> _sourceConnections;
};

} // namespace varnel
