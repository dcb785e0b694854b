/*
 * Checks the completion item, a plain holder of label, insert text, sort text and icon, and the
 * list model that shows such items to views. The model is filled with setItems(), emptied with
 * clear() and read by role. Its contents are replaced as a whole within one model reset, which the
 * tests count with signal spies. A list with a null item is refused before any reset starts.
 */
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace varnel;

namespace {

// Gives an icon that is not null. The pixmap is filled because its pixels are uninitialised at
// first, and it may only be built once the application object exists, hence a function and not a
// static.
QIcon redIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Counts the resets a model announces, checking that each opens and closes.
class ResetCounter
{
public:
    // Counting starts here, so resets from earlier setup are left out when the counter is created
    // after it.
    explicit ResetCounter(QAbstractItemModel *model)
        : _about(model, &QAbstractItemModel::modelAboutToBeReset)
        , _done(model, &QAbstractItemModel::modelReset)
    { }
    // Returns -1 when the two signals do not balance, so a reset left open fails a comparison with
    // any expected count.
    int count() const { return _about.count() == _done.count() ? int(_done.count()) : -1; }

private:
    QSignalSpy _about;
    QSignalSpy _done;
};

} // namespace

class TestCompletionListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemKeepsWhatItWasGiven()
    {
        const QCodeCompletionItem plain(QStringLiteral("foo"), std::nullopt);
        QCOMPARE(plain.label, QStringLiteral("foo"));
        QVERIFY(!plain.insertText.has_value());
        QVERIFY(!plain.sortText.has_value());
        QVERIFY(plain.icon.isNull());

        const QCodeCompletionItem full(QStringLiteral("foo"), QStringLiteral("foo()"), QString(), redIcon());
        QCOMPARE(full.insertText, std::optional<QString>(QStringLiteral("foo()")));
        // A sort text that was given stays a value even when the string is null; std::nullopt
        // alone stands for one that was not given.
        QCOMPARE(full.sortText, std::optional<QString>(QString()));
        QVERIFY(!full.icon.isNull());
    }

    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("display") << int(Qt::DisplayRole) << true << QVariant(QStringLiteral("second"));
        // Without an icon the answer must be an invalid variant, not a variant holding a null
        // icon.
        QTest::newRow("no icon, no decoration") << int(Qt::DecorationRole) << false << QVariant();
        QTest::newRow("tool tip") << int(Qt::ToolTipRole) << true << QVariant();
        QTest::newRow("edit") << int(Qt::EditRole) << true << QVariant();
        // The item is offered under exactly Qt::UserRole, so the next role number has to give
        // nothing.
        QTest::newRow("user + 1") << int(Qt::UserRole + 1) << true << QVariant();
    }

    void roles()
    {
        QFETCH(int, role);
        QFETCH(bool, withIcon);
        QFETCH(QVariant, expected);
        CompletionListModel model;
        // The item under test sits between two others, so an answer taken from a neighbouring row
        // would read "first" or "third".
        const auto second = QCodeCompletionItemPtr::create(QStringLiteral("second"), std::nullopt,
                                                           std::nullopt, withIcon ? redIcon() : QIcon());
        model.setItems({QCodeCompletionItemPtr::create(QStringLiteral("first"), std::nullopt), second,
                        QCodeCompletionItemPtr::create(QStringLiteral("third"), std::nullopt)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1), role), expected);
    }

    // The host's own object travels out under Qt::UserRole, and its icon under
    // Qt::DecorationRole.
    void handsOutTheHostsItem()
    {
        CompletionListModel model;
        const auto item
            = QCodeCompletionItemPtr::create(QStringLiteral("foo"), std::nullopt, std::nullopt, redIcon());
        model.setItems({item});
        // Compares addresses, so a copy with equal contents would fail: the host must get back the
        // very object it handed in.
        QCOMPARE(model.data(model.index(0), Qt::UserRole).value<QCodeCompletionItemPtr>().data(),
                 item.data());
        const QVariant decoration = model.data(model.index(0), Qt::DecorationRole);
        QVERIFY(decoration.canConvert<QIcon>());
        // Copies of one icon share a cache key, while a second icon built from an equal pixmap
        // would have another.
        QCOMPARE(decoration.value<QIcon>().cacheKey(), item->icon.cacheKey());
    }

    void answersNothingOutsideItsRows()
    {
        CompletionListModel model;
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());

        // An index of another model past this model's rows.
        model.setItems({QCodeCompletionItemPtr::create(QStringLiteral("foo"), std::nullopt)});
        // This index is valid in itself but points to row 4, while the model has one row. data()
        // therefore has to compare the row with its own size and not rely on isValid() alone.
        QStandardItemModel other(5, 1);
        QVERIFY(!model.data(other.index(4, 0), Qt::DisplayRole).isValid());

        // The parent is not consulted.
        QCOMPARE(model.rowCount(model.index(0)), 1);
    }

    // The counter keeps a running total. Setting an empty list on an empty model and clearing an
    // empty model still announce one reset each, so listeners hear of every call.
    void everyChangeIsOneReset()
    {
        CompletionListModel model;
        ResetCounter resets(&model);
        model.setItems({});
        QCOMPARE(resets.count(), 1);
        model.clear();
        QCOMPARE(resets.count(), 2);
        model.setItems({QCodeCompletionItemPtr::create(QStringLiteral("a"), std::nullopt),
                        QCodeCompletionItemPtr::create(QStringLiteral("b"), std::nullopt)});
        QCOMPARE(resets.count(), 3);
        QCOMPARE(model.rowCount(), 2);
        model.clear();
        QCOMPARE(resets.count(), 4);
        QCOMPARE(model.rowCount(), 0);
    }

    // The null comes second on purpose: a model that took items one by one would already have
    // stored "new" before it noticed. All items have to be checked before the reset begins.
    void refusesANullItemBeforeChangingAnything()
    {
        CompletionListModel model;
        model.setItems({QCodeCompletionItemPtr::create(QStringLiteral("kept"), std::nullopt)});
        ResetCounter resets(&model);
        QVERIFY_THROWS_EXCEPTION(
            TypeError,
            model.setItems({QCodeCompletionItemPtr::create(QStringLiteral("new"), std::nullopt), nullptr}));
        // Zero also rules out a reset that was opened and then abandoned by the exception, which
        // would give -1.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("kept"));
    }
};

// The application object made here is what allows the tests to create pixmaps.
QTEST_MAIN(TestCompletionListModel)
#include "tst_completionlistmodel.moc"
