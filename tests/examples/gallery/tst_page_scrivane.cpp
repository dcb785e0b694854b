// The code editor page answers hovers as the README's host code does: the pop-over
// opens below the hovered row and stays wholly on the screen that holds the hover
// point, on two screens side by side as on one.

#include "pages.h"

#include "testlimits.h"
#include "twoscreens.h"
#include "varnel/widgets/scrivane/extensions/hoverpopover.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QFile>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace varnel;

namespace {

// The lines of `text` from the one starting with `first` up to the next line that is
// a lone closing brace, both included; empty when there is no such line.
QString functionIn(const QString &text, const QString &first)
{
    const qsizetype start = text.indexOf(QLatin1Char('\n') + first);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n}\n"), start);
    return end < 0 ? QString() : text.mid(start + 1, end + 2 - (start + 1));
}

QString readSource(const QString &path)
{
    QFile file(QStringLiteral(VARNEL_SOURCE_DIR "/") + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestPageScrivane : public QObject
{
    Q_OBJECT

public:
    static void initMain() { twoscreens::configure(); }

private Q_SLOTS:
    void hoverPopover_staysOnTheHoveredScreen_data();
    void hoverPopover_staysOnTheHoveredScreen();
    void readmeHostCode_placesThePopoverAsTheGalleryDoes();
};

void TestPageScrivane::hoverPopover_staysOnTheHoveredScreen_data()
{
    // Where the page's window stands on the left screen: its right and bottom edges
    // from the screen's, in pixels (negative: that far inside).
    QTest::addColumn<QPoint>("fromBottomRight");
    QTest::addColumn<bool>("roomBelow");
    QTest::newRow("room on every side") << QPoint(-300, -300) << true;
    QTest::newRow("right edge, another screen beyond it") << QPoint(0, -300) << true;
    QTest::newRow("bottom-right corner") << QPoint(0, 0) << false;
}

void TestPageScrivane::hoverPopover_staysOnTheHoveredScreen()
{
    QFETCH(QPoint, fromBottomRight);
    QFETCH(bool, roomBelow);
    const std::optional<twoscreens::Pair> screens = twoscreens::sideBySide();
    if (!screens)
        QSKIP("needs two screens side by side");
    const QRect area = screens->left->availableGeometry();

    const std::unique_ptr<QWidget> page(createScrivanePage());
    QRect frame(0, 0, 900, 500);
    frame.moveBottomRight(area.bottomRight() + fromBottomRight);
    page->setGeometry(frame);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get(), testlimits::waitMs));
    auto *editor = page->findChild<QScrivane *>();
    QVERIFY(editor);

    // The pointer at rest near the end of the lowest row in view that holds text, as
    // the hover extension reports it: the pointer's x, the bottom of the hovered block.
    QPenpoint cursor(editor->document());
    for (int y = editor->viewport()->height() - 1; y > 0; y -= editor->fontMetrics().height()) {
        const QTextBlock block = editor->cursorForPosition(QPoint(0, y)).block();
        if (block.text().trimmed().isEmpty())
            continue;
        cursor.setPosition(block.position() + block.length() - 3);
        if (editor->viewport()->rect().contains(editor->cursorRect(cursor)))
            break;
    }
    const QTextBlock block = cursor.block();
    QVERIFY(!block.text().trimmed().isEmpty());
    const QRect row = editor->cursorRect(cursor);
    QVERIFY2(editor->viewport()->rect().contains(row), "the hovered row is in view");
    const QRect rowOnScreen(editor->viewport()->mapToGlobal(row.topLeft()), row.size());
    const QPoint point(
        rowOnScreen.center().x(),
        editor->viewport()
            ->mapToGlobal(QPoint(
                0, qRound(editor->blockBoundingGeometry(block).translated(editor->contentOffset()).bottom())))
            .y());
    QVERIFY(area.contains(point));

    Q_EMIT editor->hoverActivated(cursor, point);
    QCodeHoverPopover *popover = editor->hoverPopover();
    QVERIFY(popover->isVisible());
    const QRect shown = popover->frameGeometry();
    QVERIFY2(area.contains(shown), qPrintable(QDebug::toString(shown) + " on " + QDebug::toString(area)));
    QVERIFY2(!shown.intersects(rowOnScreen),
             qPrintable(QDebug::toString(shown) + " covers " + QDebug::toString(rowOnScreen)));
    if (roomBelow)
        QCOMPARE(shown.top(), point.y());
    if (fromBottomRight.x() < 0)
        QCOMPARE(shown.left(), point.x());
    Q_EMIT editor->hoverDeactivated();
    QVERIFY(!popover->isVisible());
}

// The README's host code is the gallery's, letter for letter, so that what a user
// copies from it is what this test runs.
void TestPageScrivane::readmeHostCode_placesThePopoverAsTheGalleryDoes()
{
    const QString first = QStringLiteral("void placeHoverPopover(");
    const QString gallery
        = functionIn(readSource(QStringLiteral("examples/gallery/page_scrivane.cpp")), first);
    const QString readme = functionIn(readSource(QStringLiteral("README.md")), first);
    QVERIFY2(!gallery.isEmpty(), "the gallery places its pop-over with placeHoverPopover()");
    QVERIFY2(!readme.isEmpty(), "the README's host code places its pop-over with placeHoverPopover()");
    QCOMPARE(readme, gallery);
}

QTEST_MAIN(TestPageScrivane)
#include "tst_page_scrivane.moc"
