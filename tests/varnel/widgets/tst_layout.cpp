// The box helpers: items in order, widgets and nested layouts mixed, margins as
// (left, top, right, bottom), spacing.

#include "varnel/errors.h"
#include "varnel/widgets/layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace varnel;

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Also covers a row without a host widget.
    void mixedItemsInOrder();
    void marginsAndDefaults();
    void nullItemsAreRefused();
};

void TestLayout::mixedItemsInOrder()
{
    QWidget host;
    auto *a = new QLabel(QStringLiteral("a"));
    auto *b = new QLabel(QStringLiteral("b"));
    QHBoxLayout *inner = QHBox({}, 0, 0);
    QVBoxLayout *box = QVBox({a, inner, b}, QBoxMargins(1, 2, 3, 4), 5);
    // Installing the layout gives the labels their parent, so the parentWidget() check has to come
    // after this line.
    host.setLayout(box);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemAt(0)->widget(), a);
    QCOMPARE(box->itemAt(1)->layout(), inner);
    QCOMPARE(box->itemAt(2)->widget(), b);
    QCOMPARE(box->contentsMargins(), QMargins(1, 2, 3, 4));
    QCOMPARE(box->spacing(), 5);
    QCOMPARE(inner->parent(), box);
    QCOMPARE(a->parentWidget(), &host);

    QLabel c;
    // One margin number goes to all four sides. The row does not own the label on the stack:
    // deleting the layout frees its items and leaves c alone.
    std::unique_ptr<QHBoxLayout> row(QHBox(QList<QWidget *> {&c}, 7, 0));
    QCOMPARE(row->contentsMargins(), QMargins(7, 7, 7, 7));
    QCOMPARE(row->itemAt(0)->widget(), &c);
}

void TestLayout::marginsAndDefaults()
{
    std::unique_ptr<QHBoxLayout> box(QHBox({}));
    QCOMPARE(box->count(), 0);
    QCOMPARE(
        box->contentsMargins(),
        QMargins(Q_BOX_DEFAULT_MARGIN, Q_BOX_DEFAULT_MARGIN, Q_BOX_DEFAULT_MARGIN, Q_BOX_DEFAULT_MARGIN));
    QCOMPARE(box->spacing(), Q_BOX_DEFAULT_SPACING);
}

void TestLayout::nullItemsAreRefused()
{
    QLabel label;
    QWidget *noWidget = nullptr;
    QLayout *noLayout = nullptr;
    // The null comes second, so a valid first item does not get the list accepted.
    QVERIFY_THROWS_EXCEPTION(TypeError, QHBox({&label, noWidget}));
    QVERIFY_THROWS_EXCEPTION(TypeError, QVBox({noLayout}));
    // The label stands ahead of the null in the list, and must come out of the failed call without
    // a parent, since it lives on the stack.
    QVERIFY(!label.parent());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
