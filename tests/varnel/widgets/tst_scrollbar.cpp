/*
 * Checks, through Qt Test, an overlay that draws its own scroll bars over a scroll area and stays
 * in step with the area's real ones. Each test slot builds its own widgets, so no state passes
 * from one test to the next. The paging test takes its cases from a data table, gets a widget from
 * a factory by kind, applies an optional change, then compares the overlay's steps and a track
 * click with the area's own bar. The other tests cover mirroring in both directions, removal of
 * the overlay and refused constructor arguments.
 */
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/octavane.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrollbar.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace varnel;

namespace {

// Any kind other than "hex" or "plain" falls through to the text editor, so a mistyped kind in the
// data table would silently test that instead.
std::unique_ptr<QAbstractScrollArea> makeArea(const QString &kind)
{
    if (kind == QLatin1String("hex")) {
        auto hex = std::make_unique<QOctavane>();
        hex->setBytes(std::make_shared<QByteArray>(64 * 1024, 'x'));
        return hex;
    }
    if (kind == QLatin1String("plain")) {
        // An area whose owner sets the bars, as a host's own view would.
        auto area = std::make_unique<QAbstractScrollArea>();
        // The area is passed as the parent and no pointer is kept; the paging test finds the
        // delegate again with findChild.
        new QScrollDelegate(area.get());
        return area;
    }
    auto editor = std::make_unique<QScrivane>();
    // Rows long enough to scroll sideways too.
    editor->setPlainText(QStringLiteral("%1 text\n").arg(QString(400, u'-')).repeated(2000));
    return editor;
}

} // namespace

class TestScrollDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlayMirrorsTheAreasBars()
    {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        auto *delegate = new QScrollDelegate(&edit);
        // The text is set after the delegate is attached, so the overlay must pick up a range that
        // grows later, not just the one present at construction.
        edit.setPlainText(QString(QStringLiteral("line\n")).repeated(500));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, testlimits::waitMs));

        QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QScrollBar *overlay = delegate->verticalScrollBar();
        QCOMPARE(overlay->maximum(), edit.verticalScrollBar()->maximum());
        QVERIFY(overlay->maximum() > 0);

        // The area's owner keeps driving its own bar; the overlay follows and back.
        edit.verticalScrollBar()->setValue(40);
        QCOMPARE(overlay->value(), 40);
        overlay->setValue(70);
        QCOMPARE(edit.verticalScrollBar()->value(), 70);

        // Scrolling reveals the bar over the viewport's right edge.
        QVERIFY(overlay->isVisible());
        const QRect vp = edit.viewport()->geometry();
        QCOMPARE(overlay->geometry().right(), vp.right());
        QCOMPARE(overlay->width(), QScrollDelegate::BAR_THICKNESS);
        // Hiding happens some time after the last scroll, so this polls up to the limit, while the
        // visibility check above has to run straight after scrolling.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), testlimits::waitMs);
    }

    void edgesAndReplacement()
    {
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        // One unwrapped line of 2000 characters overflows sideways but not downwards, which gives
        // one bar that is needed and one that is not.
        edit.setPlainText(QString(QStringLiteral("x")).repeated(2000));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, testlimits::waitMs));

        QPointer<QScrollDelegate> first = new QScrollDelegate(&edit, Qt::LeftEdge, Qt::TopEdge, false);
        QPointer<QScrollBar> firstBar = first->horizontalScrollBar();
        QVERIFY(firstBar->isVisible()); // not auto-hiding: shown while there is something to scroll
        QCOMPARE(firstBar->geometry().top(), edit.viewport()->geometry().top());
        QVERIFY(!first->verticalScrollBar()->isVisible()); // nothing to scroll vertically

        // Deleting the delegate must also destroy its bars, which the QPointer shows by turning
        // null, and put the area's scroll bar policy back to the default.
        delete first;
        QVERIFY(firstBar.isNull());
        QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // The area changes its bars' steps without a signal: after a resize, a font
    // change, a new text. A click in the overlay's track pages by the area's own
    // step, and the thumb is sized by it.
    void trackClickPagesByTheAreasStep_data()
    {
        // Qt Test runs this slot first to supply the rows. An empty change means the area is
        // tested as first shown.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("change");
        QTest::newRow("host's area given new steps") << "plain" << Qt::Vertical << QSize(300, 300) << "steps";
        QTest::newRow("host's area given new steps, sideways")
            << "plain" << Qt::Horizontal << QSize(300, 300) << "steps";
        QTest::newRow("code editor at 300 px") << "editor" << Qt::Vertical << QSize(500, 300) << "";
        QTest::newRow("code editor resized to 700 px")
            << "editor" << Qt::Vertical << QSize(500, 300) << "resize 700";
        QTest::newRow("code editor with a larger font")
            << "editor" << Qt::Vertical << QSize(500, 300) << "font";
        QTest::newRow("code editor given a new text")
            << "editor" << Qt::Vertical << QSize(500, 300) << "text";
        QTest::newRow("code editor, sideways") << "editor" << Qt::Horizontal << QSize(500, 300) << "";
        QTest::newRow("hex editor at 118 px") << "hex" << Qt::Vertical << QSize(700, 118) << "";
        QTest::newRow("hex editor at 300 px") << "hex" << Qt::Vertical << QSize(700, 300) << "";
        QTest::newRow("hex editor at 598 px") << "hex" << Qt::Vertical << QSize(700, 598) << "";
        QTest::newRow("hex editor resized to 450 px")
            << "hex" << Qt::Vertical << QSize(700, 118) << "resize 450";
        QTest::newRow("hex editor, sideways") << "hex" << Qt::Horizontal << QSize(160, 300) << "";
    }

    void trackClickPagesByTheAreasStep()
    {
        QFETCH(QString, kind);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QSize, size);
        QFETCH(QString, change);
        const std::unique_ptr<QAbstractScrollArea> area = makeArea(kind);
        area->resize(size);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get(), testlimits::waitMs));
        // The width is kept and the number after the space becomes the height: "resize 700" on 500
        // x 300 gives 500 x 700.
        if (change.startsWith(QLatin1String("resize")))
            area->resize(size.width(), change.section(u' ', 1).toInt());
        if (change == QLatin1String("font")) {
            QFont font = area->font();
            font.setPointSizeF(font.pointSizeF() * 2);
            area->setFont(font);
        }
        if (change == QLatin1String("steps")) {
            for (QScrollBar *bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                // The range is set first, so its change signal goes out while the old steps are
                // still in place; the two step changes after it emit none.
                bar->setRange(0, 1000);
                bar->setPageStep(77);
                bar->setSingleStep(7);
            }
        }
        // The cast is valid because the table pairs "text" only with the "editor" kind.
        if (change == QLatin1String("text"))
            static_cast<QScrivane *>(area.get())->setPlainText(QStringLiteral("short\n").repeated(900));
        QCoreApplication::processEvents();

        const bool vertical = orientation == Qt::Vertical;
        // For the two editor kinds the factory creates no delegate, so the widget itself must have
        // one among its children.
        auto *delegate = area->findChild<QScrollDelegate *>();
        QVERIFY(delegate);
        QScrollBar *source = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        QScrollBar *overlay = vertical ? delegate->verticalScrollBar() : delegate->horizontalScrollBar();
        // A full page from 0 must fit in the range, or the final value would be clamped to the
        // maximum and the last check would prove nothing.
        QVERIFY(source->maximum() > source->pageStep());
        if (kind == QLatin1String("hex") && vertical) {
            const auto [first, last] = static_cast<QOctavane *>(area.get())->visibleRowsRange();
            QCOMPARE(source->pageStep(), int(last - first)); // the whole rows in view
        }

        // Scrolling reveals the overlay. Its thumb is sized by the area's steps.
        source->setValue(1);
        // Setting 0 on a bar already at 0 would emit nothing, so it goes to 1 and back. Ending at
        // 0 also leaves the thumb at the start of the track.
        source->setValue(0);
        QVERIFY(overlay->isVisible());
        // Rendering the overlay forces a paint now, so the steps are compared after it has been
        // drawn with the area's current state.
        overlay->grab();
        QCOMPARE(overlay->pageStep(), source->pageStep());
        QCOMPARE(overlay->singleStep(), source->singleStep());
        // A click in its track past the thumb pages by the area's step.
        const QPoint track = vertical ? QPoint(overlay->width() / 2, overlay->height() - 3)
                                      : QPoint(overlay->width() - 3, overlay->height() / 2);
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, track);
        // From 0, one page lands exactly on the page step: 77 for the host's area, where a single
        // step would give 7.
        QCOMPARE(source->value(), source->pageStep());
    }

    void misuseIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(TypeError, QScrollDelegate(nullptr));
        QPlainTextEdit edit;
        // The first edge places the vertical bar and the second the horizontal one, so a top edge
        // here, or a left edge as the second argument below, is a ValueError.
        QVERIFY_THROWS_EXCEPTION(ValueError, QScrollDelegate(&edit, Qt::TopEdge));
        QVERIFY_THROWS_EXCEPTION(ValueError, QScrollDelegate(&edit, Qt::RightEdge, Qt::LeftEdge));
        // The refused constructions must leave the area as it was, with its own bar still shown as
        // needed.
        QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }
};

QTEST_MAIN(TestScrollDelegate)
#include "tst_scrollbar.moc"
