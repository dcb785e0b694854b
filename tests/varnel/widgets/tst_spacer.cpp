/*
 * Checks that a spacer takes the room its neighbour leaves along its own direction, and that it
 * arrives with the parent given, no object name and the matching size policy. One body serves both
 * directions: the bool column picks the spacer, the layout and the expected numbers.
 */
#include "testlimits.h"
#include "varnel/widgets/spacer.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace varnel;

class TestSpacer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesTheFreeRoom_data();
    void takesTheFreeRoom();
};

void TestSpacer::takesTheFreeRoom_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addRow("QHSpacer") << true;
    QTest::addRow("QVSpacer") << false;
}

void TestSpacer::takesTheFreeRoom()
{
    QFETCH(bool, horizontal);
    QWidget window;
    window.resize(300, 200);
    QWidget *spacer = horizontal ? static_cast<QWidget *>(new QHSpacer(&window))
                                 : static_cast<QWidget *>(new QVSpacer(&window));
    QCOMPARE(spacer->parentWidget(), &window);
    QVERIFY(spacer->objectName().isEmpty());
    const QSizePolicy policy = spacer->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), horizontal ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    QCOMPARE(policy.verticalPolicy(), horizontal ? QSizePolicy::Preferred : QSizePolicy::Expanding);

    auto *other = new QWidget;
    other->setFixedSize(50, 50);
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(&window))
                                    : static_cast<QBoxLayout *>(new QVBoxLayout(&window));
    // Margins and spacing vary with the style; at zero the sizes follow from the 300 by 200 window
    // alone: 300 - 50 = 250 wide in a row, 200 - 50 = 150 high in a column.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spacer);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));

    QCOMPARE(spacer->size(), horizontal ? QSize(250, 200) : QSize(300, 150));
}

QTEST_MAIN(TestSpacer)
#include "tst_spacer.moc"
