/*
 * Checks a proxy model that filters and ranks completion proposals by a typed word and marks the
 * matched letters in the display text. The fixture puts items into a list model and the word into
 * the proxy, and the tests read the rows back as labels or display texts in shown order. The
 * word's state picks the behaviour: until one is set the host's order stands, an empty word sorts
 * by sort text or label, and letters filter and rank by label. The last two tests use a plain item
 * model instead, whose rows can change singly or lack an item.
 */
#include "varnel/widgets/scrivane/extensions/completionfilterproxymodel.h"
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"

#include <QStandardItemModel>
#include <QTest>

using namespace varnel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pairs labels and sort texts by position. The second list may be shorter than the first: a label
// without a partner, or with a null one, gets no sort text.
QList<QCodeCompletionItemPtr> itemsOf(const QStringList &labels, const QStringList &sortTexts = {})
{
    QList<QCodeCompletionItemPtr> items;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        std::optional<QString> sortText;
        // The size test must come first, since at() may not be called past the end of the list.
        if (i < sortTexts.size() && !sortTexts.at(i).isNull())
            sortText = sortTexts.at(i);
        items << QCodeCompletionItemPtr::create(labels.at(i), std::nullopt, sortText);
    }
    return items;
}

// The labels of the rows the proxy shows, in its order, read from the items.
QStringList shownLabels(const QAbstractItemModel &proxy)
{
    // Expects a non-null item under Qt::UserRole in each row, because the pointer is dereferenced
    // directly. Rows that carry only a text have to be read another way, as rowsWithoutItems()
    // does.
    QStringList labels;
    for (int row = 0; row < proxy.rowCount(); ++row)
        labels << proxy.index(row, 0).data(Qt::UserRole).value<QCodeCompletionItemPtr>()->label;
    return labels;
}

// Reads what a view would draw, so matched letters come back wrapped in <b> tags, while
// shownLabels() gives the bare labels.
QStringList displayTexts(const QAbstractItemModel &proxy)
{
    QStringList texts;
    for (int row = 0; row < proxy.rowCount(); ++row)
        texts << proxy.index(row, 0).data(Qt::DisplayRole).toString();
    return texts;
}

// A list model and a proxy over it, filtered by word (left alone when it is null).
struct Fixture
{
    // The proxy is attached while the model is still empty, so the items reach it through a model
    // reset, and the word comes last. A null word skips setFilterWord() altogether, which is a
    // different state from setting an empty word.
    Fixture(const QStringList &labels, const QString &word, const QStringList &sortTexts = {})
    {
        proxy.setSourceModel(&model);
        model.setItems(itemsOf(labels, sortTexts));
        if (!word.isNull())
            proxy.setFilterWord(word);
    }
    // Declared before the proxy so that it is destroyed after it: the proxy never outlives its
    // source.
    CompletionListModel model;
    CompletionFilterProxyModel proxy;
};

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the
// table for its namesake. QFETCH finds a column by name and type, so both must agree between the
// two slots.
class TestCompletionFilterProxyModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Filtering and ranking together: which rows stay, in which order.
    void ranks_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // The one "a" of the first label is used up by the first letter of the word, so the second
        // letter finds nothing and the row is dropped.
        QTest::newRow("a letter serves once")
            << QStringList {u"a"_s, u"aXa"_s} << u"aa"_s << QStringList {u"aXa"_s};
        QTest::newRow("word longer than every label") << QStringList {u"ab"_s, u"abc"_s} << u"abcd"_s << none;
        QTest::newRow("case ignored both ways")
            << QStringList {u"xAyB"_s, u"xyz"_s} << u"AB"_s << QStringList {u"xAyB"_s};
        QTest::newRow("prefix, substring, in order")
            << QStringList {u"xab"_s, u"aXb"_s, u"abc"_s, u"ab"_s} << u"ab"_s
            << QStringList {u"ab"_s, u"abc"_s, u"xab"_s, u"aXb"_s};
        // Both labels start with the word and have three characters. The tie leaves them in source
        // order, where an alphabetical tie-break would put "abX" first.
        QTest::newRow("equal keys keep the host's order")
            << QStringList {u"abY"_s, u"abX"_s} << u"ab"_s << QStringList {u"abY"_s, u"abX"_s};
        // Both labels have five characters and hold a, b and c only as scattered letters, so
        // neither the kind of match nor the length can separate them and similarity has to.
        QTest::newRow("more similar first")
            << QStringList {u"axbxc"_s, u"abxxc"_s} << u"abc"_s << QStringList {u"abxxc"_s, u"axbxc"_s};
        // Both match only as scattered letters. Length is weighed before similarity, so 7
        // characters come before 13, although "git_tree_item" opens with two letters of the word.
        QTest::newRow("shorter before more similar")
            << QStringList {u"git_tree_item"_s, u"getitem"_s} << u"gti"_s
            << QStringList {u"getitem"_s, u"git_tree_item"_s};
        // A supplementary character counts once: "\U0001D400b" is two characters
        // long, shorter than "xyb".
        QTest::newRow("length in code points")
            << QStringList {u"xyb"_s, u"\U0001D400b"_s} << u"b"_s << QStringList {u"\U0001D400b"_s, u"xyb"_s};
        // Simple lower case of U+0130 is "i": one character, as it is in the label.
        QTest::newRow("dotted capital I")
            << QStringList {u"xi"_s, u"\u0130x"_s} << u"i"_s << QStringList {u"\u0130x"_s, u"xi"_s};
        // U+10400 lower-cases to U+10428, and each takes two UTF-16 units. Lower-casing unit by
        // unit would leave the surrogates unchanged and miss the match.
        QTest::newRow("supplementary case")
            << QStringList {u"b"_s, u"\U00010400b"_s} << u"\U00010428"_s << QStringList {u"\U00010400b"_s};
    }

    void ranks()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        Fixture fixture(labels, word);
        QCOMPARE(shownLabels(fixture.proxy), expected);
    }

    // Only the label takes part while a word is typed: not its sort text, not its
    // insert text.
    void matchesTheLabelOnly()
    {
        // Starts without items or word, because itemsOf() cannot give an item an insert text; the
        // items are set by hand below.
        Fixture fixture({}, QString());
        // The first item has the letters of "ab" only in its insert text and sort text, so it must
        // disappear once the word is set.
        fixture.model.setItems({
            QCodeCompletionItemPtr::create(u"other"_s, u"abc"_s, u"abc"_s),
            QCodeCompletionItemPtr::create(u"abz"_s, std::nullopt, u"2"_s),
            QCodeCompletionItemPtr::create(u"ab"_s, std::nullopt, u"1"_s),
        });
        fixture.proxy.setFilterWord(u"ab"_s);
        QCOMPARE(shownLabels(fixture.proxy), (QStringList {u"ab"_s, u"abz"_s}));
    }

    void ordersWithoutAWord_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("sortTexts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("upper case first")
            << QStringList {u"alpha"_s, u"Zeta"_s} << QStringList() << QStringList {u"Zeta"_s, u"alpha"_s};
        QTest::newRow("a text before its extensions")
            << QStringList {u"abc"_s, u"ab"_s} << QStringList() << QStringList {u"ab"_s, u"abc"_s};
        // The keys are 3, 1 and 2 for a, b and c, so the rows come out as b (1), c (2), a (3).
        QTest::newRow("sort text over label")
            << QStringList {u"a"_s, u"b"_s, u"c"_s} << QStringList {u"3"_s, u"1"_s, u"2"_s}
            << QStringList {u"b"_s, u"c"_s, u"a"_s};
        // The first two items fall back to their labels and the third sorts as "c2", so the keys
        // b, c, c2 give the labels b, c, a.
        QTest::newRow("empty sort text means the label")
            << QStringList {u"b"_s, u"c"_s, u"a"_s} << QStringList {u""_s, QString(), u"c2"_s}
            << QStringList {u"b"_s, u"c"_s, u"a"_s};
        // In UTF-16, U+1D400 begins with the surrogate 0xD835, which is below 0xFF21, so comparing
        // units would put it first. Comparing code points puts U+FF21 first.
        QTest::newRow("code point order") << QStringList {u"\U0001D400"_s, u"\uFF21"_s} << QStringList()
                                          << QStringList {u"\uFF21"_s, u"\U0001D400"_s};
    }

    void ordersWithoutAWord()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, sortTexts);
        QFETCH(QStringList, expected);
        Fixture fixture(labels, u""_s, sortTexts);
        QCOMPARE(shownLabels(fixture.proxy), expected);
        // With no letters to mark, the display texts have to equal the labels, without any tags.
        QCOMPARE(displayTexts(fixture.proxy), expected);
    }

    void keepsTheHostsOrderUntilAWordIsSet()
    {
        // Sorting by label would give C, a<b>, b, the exact reverse, so a proxy that sorted too
        // early would show here. The tag inside the second label must also come through as it is.
        Fixture fixture({u"b"_s, u"a<b>"_s, u"C"_s}, QString());
        QCOMPARE(fixture.proxy.filterWord(), QString());
        QCOMPARE(shownLabels(fixture.proxy), (QStringList {u"b"_s, u"a<b>"_s, u"C"_s}));
        QCOMPARE(displayTexts(fixture.proxy), (QStringList {u"b"_s, u"a<b>"_s, u"C"_s}));
    }

    void highlights_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own case kept") << u"xAyB"_s << u"ab"_s << u"x<b>A</b>y<b>B</b>"_s;
        QTest::newRow("upper-case word") << u"xAyB"_s << u"AB"_s << u"x<b>A</b>y<b>B</b>"_s;
        // Letters are matched greedily from the left: the first "a" is taken, not the second, even
        // though the second forms an unbroken "ab" with the letter after it.
        QTest::newRow("leftmost letters") << u"aab"_s << u"ab"_s << u"<b>a</b>a<b>b</b>"_s;
        QTest::newRow("tags not merged") << u"abc"_s << u"ab"_s << u"<b>a</b><b>b</b>c"_s;
        QTest::newRow("nothing escaped") << u"x&y"_s << u"y"_s << u"x&<b>y</b>"_s;
        // The character is a surrogate pair, so the tags have to enclose both units; a tag between
        // them would break the text.
        QTest::newRow("supplementary character whole")
            << u"x\U0001D400y"_s << u"\U0001D400"_s << u"x<b>\U0001D400</b>y"_s;
        QTest::newRow("supplementary lower case")
            << u"\U00010400b"_s << u"\U00010428b"_s << u"<b>\U00010400</b><b>b</b>"_s;
        // Full lower-casing would turn U+0130 into two characters and shift the rest.
        QTest::newRow("dotted capital I") << u"\u0130ab"_s << u"ab"_s << u"\u0130<b>a</b><b>b</b>"_s;
    }

    void highlights()
    {
        QFETCH(QString, label);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        Fixture fixture({label}, word);
        // Comparing the whole list also proves that the one row passed the filter, so index(0, 0)
        // below is valid.
        QCOMPARE(displayTexts(fixture.proxy), QStringList {expected});
        // The other roles pass through untouched; assistive technologies read the
        // label itself.
        QCOMPARE(fixture.proxy.index(0, 0).data(Qt::UserRole).value<QCodeCompletionItemPtr>()->label, label);
        QCOMPARE(fixture.proxy.index(0, 0).data(Qt::AccessibleTextRole).toString(), label);
    }

    // The word stays in force for every new list of proposals.
    void rankingFollowsSourceResets()
    {
        Fixture fixture({u"abc"_s, u"ab"_s}, u"ab"_s);
        QCOMPARE(shownLabels(fixture.proxy), (QStringList {u"ab"_s, u"abc"_s}));
        // "zzz" lacks the letters and goes. The others rank as prefix, substring and scattered
        // letters, without the word being set again.
        fixture.model.setItems(itemsOf({u"zzz"_s, u"aXb"_s, u"xab"_s, u"abcd"_s}));
        QCOMPARE(fixture.proxy.filterWord(), u"ab"_s);
        QCOMPARE(shownLabels(fixture.proxy), (QStringList {u"abcd"_s, u"xab"_s, u"aXb"_s}));
        QCOMPARE(displayTexts(fixture.proxy).first(), u"<b>a</b><b>b</b>cd"_s);
        fixture.model.clear();
        QCOMPARE(fixture.proxy.rowCount(), 0);
    }

    // Rows inserted, removed or changed in place in a source other than the list
    // model are ranked by what they hold now, not by what their row held before.
    void rankingFollowsRowChanges()
    {
        QStandardItemModel source;
        // The item is stored in the cell before the row is inserted, so the proxy sees a complete
        // row at once and gets no later data change that could hide a stale rank. A negative row
        // appends; the source takes ownership of the cell.
        const auto append = [&source](const QString &label, int row = -1) {
            auto *cell = new QStandardItem;
            cell->setData(QVariant::fromValue(QCodeCompletionItemPtr::create(label, std::nullopt)),
                          Qt::UserRole);
            source.insertRow(row < 0 ? source.rowCount() : row, cell);
        };
        append(u"ab"_s);
        append(u"aXb"_s);
        CompletionFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        proxy.setFilterWord(u"ab"_s);
        QCOMPARE(shownLabels(proxy), (QStringList {u"ab"_s, u"aXb"_s}));

        // Each new row ranks between the others, so it must be weighed against what
        // the shifted rows hold now.
        append(u"abc"_s, 0);
        QCOMPARE(shownLabels(proxy), (QStringList {u"ab"_s, u"abc"_s, u"aXb"_s}));
        // Removal shifts the rows back to ab, aXb, and "abcd" then takes row 2. It must rank as a
        // prefix match, not as the "aXb" that was in row 2 a moment ago.
        source.removeRow(0);
        append(u"abcd"_s);
        QCOMPARE(shownLabels(proxy), (QStringList {u"ab"_s, u"abcd"_s, u"aXb"_s}));

        // Changes "ab" to "zab" in place. The row stays in the list but falls from prefix to
        // substring, so it moves behind the longer "abcd".
        source.item(0)->setData(QVariant::fromValue(QCodeCompletionItemPtr::create(u"zab"_s, std::nullopt)),
                                Qt::UserRole);
        QCOMPARE(shownLabels(proxy), (QStringList {u"abcd"_s, u"zab"_s, u"aXb"_s}));
    }

    // Rows without an item cannot match a word; they neither crash nor rank.
    void rowsWithoutItems()
    {
        QStandardItemModel source;
        // The cell has a display text but nothing under Qt::UserRole. An empty word keeps such a
        // row, while "ab" removes it even though its display text reads "ab".
        source.appendRow(new QStandardItem(u"ab"_s));
        CompletionFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        QCOMPARE(proxy.rowCount(), 1);
        proxy.setFilterWord(u""_s);
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.index(0, 0).data().toString(), u"ab"_s);
        proxy.setFilterWord(u"ab"_s);
        QCOMPARE(proxy.rowCount(), 0);
    }
};

// Supplies main() with an application object. The class is declared in a .cpp file, so its
// generated moc code has to be included after it.
QTEST_MAIN(TestCompletionFilterProxyModel)
#include "tst_completionfilterproxymodel.moc"
