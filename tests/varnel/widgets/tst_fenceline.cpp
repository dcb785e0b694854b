/*
 * Checks the horizontal and vertical line widgets: the geometry their constructors set, how they
 * share space in a box layout, and how their style sheet follows the theme. The tests run once per
 * orientation, with makeLine() building the widget and handing it back as a QFrame, so one body
 * serves both types. The theme is one process-wide object, so cleanup() turns the dark theme off
 * after each data row and the next row starts from the same palette.
 */
#include "testlimits.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/fenceline.h"
#include "varnel/widgets/layout.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace varnel;

namespace {

// QObject::receivers() is protected. The local struct republishes it, and the member pointer taken
// through that struct still has a QObject function type, so it can be applied to the theme object
// although that is no Access.
int themeReceivers()
{
    struct Access : QObject
    {
        using QObject::receivers;
    };
    return (QTheme::instance()->*(&Access::receivers))(SIGNAL(changed()));
}

// Reads the palette at the moment of the call, so the result has to be fetched again after
// setDark().
QString expectedStyleSheet()
{
    return QStringLiteral("background-color: ") + QTheme::instance()->palette().COLOR_BACKGROUND_4
        + QStringLiteral(";");
}

// The line has no parent, so the caller owns it until it is released into a layout.
std::unique_ptr<QFrame> makeLine(bool horizontal, int lineWidth, bool fixed, int length, const QString &name)
{
    if (horizontal)
        return std::make_unique<QHLine>(nullptr, lineWidth, fixed, length, name);
    return std::make_unique<QVLine>(nullptr, lineWidth, fixed, length, name);
}

} // namespace

class TestFenceline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QTheme::instance()->setDark(false); }

    void construction_data();
    void construction();
    void lengthFollowsTheLayoutWhenNotFixed_data();
    void lengthFollowsTheLayoutWhenNotFixed();
    void styleSheetFollowsTheTheme_data();
    void styleSheetFollowsTheTheme();
};

// Two orientations with three variants each give six rows.
void TestFenceline::construction_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("objectName");
    for (bool horizontal : {true, false}) {
        const char *kind = horizontal ? "QHLine" : "QVLine";
        QTest::addRow("%s defaults", kind) << horizontal << 1 << true << 12 << QString();
        QTest::addRow("%s thick and long", kind) << horizontal << 3 << true << 40 << "separator";
        QTest::addRow("%s free length", kind) << horizontal << 2 << false << 40 << "";
    }
}

void TestFenceline::construction()
{
    QFETCH(bool, horizontal);
    QFETCH(int, lineWidth);
    QFETCH(bool, fixed);
    QFETCH(int, length);
    QFETCH(QString, objectName);
    std::unique_ptr<QFrame> line = makeLine(horizontal, lineWidth, fixed, length, objectName);
    QVERIFY(!line->parent());
    QCOMPARE(line->objectName(), objectName);

    const QSize minimum = line->minimumSize();
    const QSize maximum = line->maximumSize();
    // Thickness is height for a horizontal line and width for a vertical one; sorting the limits
    // here lets the same four comparisons serve both.
    const int thinMin = horizontal ? minimum.height() : minimum.width();
    const int thinMax = horizontal ? maximum.height() : maximum.width();
    const int longMin = horizontal ? minimum.width() : minimum.height();
    const int longMax = horizontal ? maximum.width() : maximum.height();
    QCOMPARE(thinMin, lineWidth);
    QCOMPARE(thinMax, lineWidth);
    // The free row passes length 40, yet the limits become 0 and QWIDGETSIZE_MAX: the length
    // counts only when it is fixed.
    QCOMPARE(longMin, fixed ? length : 0);
    QCOMPARE(longMax, fixed ? length : QWIDGETSIZE_MAX);

    const QMargins margins = horizontal ? QMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0)
                                        : QMargins(0, Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM);
    // Qt folds the frame's width into the contents margins; the frame itself lies
    // Q_MARGIN_MEDIUM inside each end wherever the line is long enough for that.
    if (length > 2 * Q_MARGIN_MEDIUM)
        QCOMPARE(line->frameRect(), line->rect().marginsRemoved(margins));
    // The policy along the line is Preferred for fixed lines too; it is the equal minimum and
    // maximum that hold their length.
    const QSizePolicy::Policy along
        = horizontal ? line->sizePolicy().horizontalPolicy() : line->sizePolicy().verticalPolicy();
    const QSizePolicy::Policy across
        = horizontal ? line->sizePolicy().verticalPolicy() : line->sizePolicy().horizontalPolicy();
    QCOMPARE(along, QSizePolicy::Preferred);
    QCOMPARE(across, QSizePolicy::Fixed);
    QCOMPARE(line->frameShape(), horizontal ? QFrame::HLine : QFrame::VLine);
    QCOMPARE(line->frameShadow(), QFrame::Plain);
    // The thickness is the widget's; the drawn line keeps Qt's widths.
    QCOMPARE(line->lineWidth(), 1);
    QCOMPARE(line->midLineWidth(), 0);

    // The defaults are those of the first row.
    const QHLine h;
    const QVLine v;
    QCOMPARE(h.minimumSize(), QSize(12, 1));
    QCOMPARE(h.maximumSize(), QSize(12, 1));
    QCOMPARE(v.minimumSize(), QSize(1, 12));
    QCOMPARE(v.maximumSize(), QSize(1, 12));
    QVERIFY(h.objectName().isEmpty() && v.objectName().isEmpty());
}

void TestFenceline::lengthFollowsTheLayoutWhenNotFixed_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addRow("QHLine") << true;
    QTest::addRow("QVLine") << false;
}

void TestFenceline::lengthFollowsTheLayoutWhenNotFixed()
{
    QFETCH(bool, horizontal);
    QWidget window;
    window.resize(300, 300);
    // Released because the layout reparents both lines to the window, which then deletes them.
    QFrame *free = makeLine(horizontal, 3, false, 40, QString()).release();
    QFrame *fixed = makeLine(horizontal, 3, true, 40, QString()).release();
    // A horizontal line goes into a vertical box, so its length lies across the box. Without
    // margins the free line is stretched to the window's 300 pixels while the fixed one stays at
    // 40.
    QBoxLayout *layout = horizontal ? static_cast<QBoxLayout *>(new QVBoxLayout(&window))
                                    : static_cast<QBoxLayout *>(new QHBoxLayout(&window));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(free);
    layout->addWidget(fixed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));

    QCOMPARE(horizontal ? free->width() : free->height(), 300);
    QCOMPARE(horizontal ? free->height() : free->width(), 3);
    QCOMPARE(horizontal ? fixed->width() : fixed->height(), 40);
    QCOMPARE(horizontal ? fixed->height() : fixed->width(), 3);
}

void TestFenceline::styleSheetFollowsTheTheme_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addRow("QHLine") << true;
    QTest::addRow("QVLine") << false;
}

void TestFenceline::styleSheetFollowsTheTheme()
{
    QFETCH(bool, horizontal);
    // Counted relative to a baseline, since other objects may be connected to the theme already.
    const int receivers = themeReceivers();
    std::unique_ptr<QFrame> line = makeLine(horizontal, 1, true, 12, QString());
    QCOMPARE(themeReceivers(), receivers + 1);
    QCOMPARE(line->styleSheet(), expectedStyleSheet());
    const QString light = line->styleSheet();

    // Overwriting the sheet first means that the next match can come only from the theme switch
    // setting it again.
    line->setStyleSheet(QStringLiteral("background-color: red;"));
    QTheme::instance()->setDark(true);
    QCOMPARE(line->styleSheet(), expectedStyleSheet());
    // Guards the test itself: with equal light and dark colours the comparison above would tell
    // less.
    QVERIFY(line->styleSheet() != light);

    line.reset();
    QCOMPARE(themeReceivers(), receivers);
    QTheme::instance()->setDark(false); // reaches no destroyed line
}

QTEST_MAIN(TestFenceline)
#include "tst_fenceline.moc"
