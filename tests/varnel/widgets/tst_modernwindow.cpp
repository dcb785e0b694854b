#include "testlimits.h"
#include "varnel/gui/lingua_setup.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/modernwindow.h"
#include "varnel/widgets/modernwindow_p.h"
#include "varnel/widgets/tooltip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

#ifdef VARNEL_TEST_XCB
#include <xcb/xcb.h>
#endif

using namespace varnel;

namespace {

using WindowButton = QModernTitleBar::WindowButton;

// A press, a move and a release with the left button, as the window system delivers
// them to the window (so that the window's own event filter sees them first). `from`
// and `to` are in the window's coordinates at the press; the release happens where
// the move ended, wherever the window is by then.
void dragWindow(QWindow *window, QPoint from, QPoint to)
{
    const QPoint origin = window->position();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to + origin - window->position());
}

// Offscreen, the window system offers no moving or resizing, so the window follows
// the pointer itself; elsewhere the window system does it.
bool movesByItself()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// Waits until `done` holds, for as long as the window system may still be changing
// the window. Offscreen, the platform changes it within one round of the event loop;
// a window manager sets the geometry after the state, and later.
template<typename Condition> void waitForTheWindowSystem(Condition done)
{
    if (movesByItself()) {
        QCoreApplication::processEvents();
        return;
    }
    static_cast<void>(QTest::qWaitFor(done, testlimits::waitMs));
}

// Whether Qt's own frameless window of this kind comes back to `normal` after
// showMaximized() and showNormal() on this platform. Not every platform restores
// every window (Qt 6.8's offscreen platform leaves a dialog at its maximized size):
// ours are held to what Qt's own do.
bool qtRestores(const QString &kind, const QRect &normal)
{
    std::unique_ptr<QWidget> reference;
    if (kind == QLatin1String("dialog"))
        reference = std::make_unique<QDialog>();
    else
        reference = std::make_unique<QMainWindow>();
    reference->setWindowFlag(Qt::FramelessWindowHint);
    reference->setGeometry(normal);
    reference->show();
    if (!QTest::qWaitForWindowExposed(reference.get(), testlimits::waitMs))
        return false;
    reference->showMaximized();
    waitForTheWindowSystem([&] { return reference->isMaximized() && reference->geometry() != normal; });
    if (!reference->isMaximized() || reference->geometry() == normal)
        return false;
    reference->showNormal();
    waitForTheWindowSystem([&] { return reference->geometry() == normal; });
    return reference->geometry() == normal;
}

// A dialog with one label in a plain layout, as a subclass without margins of its own.
struct LabelDialog : QModernDialog
{
    QLabel *label = new QLabel(QStringLiteral("content"));

    LabelDialog()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
    }
};

void addWindowRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("main window") << QStringLiteral("main window");
    QTest::newRow("dialog") << QStringLiteral("dialog");
}

// A frameless main window or dialog, by a row of addWindowRows().
std::unique_ptr<QWidget> makeFrameless(const QString &kind)
{
    if (kind == QLatin1String("dialog"))
        return std::make_unique<QModernDialog>();
    return std::make_unique<QModernMainWindow>();
}

// makeFrameless(kind) at geometry, shown; null when it never gets exposed.
std::unique_ptr<QWidget> showFrameless(const QString &kind, const QRect &geometry)
{
    std::unique_ptr<QWidget> window = makeFrameless(kind);
    window->setGeometry(geometry);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), testlimits::waitMs))
        return nullptr;
    return window;
}

// makeFrameless(kind) with `content` filling its layout.
std::unique_ptr<QWidget> makeFramelessWith(const QString &kind, QWidget *content)
{
    std::unique_ptr<QWidget> window = makeFrameless(kind);
    if (auto *main = qobject_cast<QMainWindow *>(window.get())) {
        main->setCentralWidget(content);
    } else {
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    return window;
}

QModernTitleBar *titleBarOf(QWidget *window)
{
    return window->findChild<QModernTitleBar *>(QStringLiteral("title-bar"));
}

// Stands in for a window system that moves windows: it takes every move that the
// title bar hands it, and counts them.
class SystemMoveRecorder
{
public:
    SystemMoveRecorder()
    {
        _current = this;
        _previous = detail::setSystemMoveStarter(&SystemMoveRecorder::startMove);
    }
    ~SystemMoveRecorder()
    {
        detail::setSystemMoveStarter(_previous);
        _current = nullptr;
    }
    SystemMoveRecorder(const SystemMoveRecorder &) = delete;
    SystemMoveRecorder &operator=(const SystemMoveRecorder &) = delete;

    int moves = 0;
    QPointer<QWindow> movedWindow;
    // Where the window stood when the window system took it.
    QPoint movedFrom;

private:
    static bool startMove(QWindow *window)
    {
        ++_current->moves;
        _current->movedWindow = window;
        _current->movedFrom = window->framePosition();
        return true;
    }

    static inline SystemMoveRecorder *_current = nullptr;
    detail::SystemMoveStarter _previous = nullptr;
};

// On the title bar's caption, clear of the resize band and of the buttons.
constexpr QPoint ON_THE_BAR(100, 15);

#ifdef VARNEL_TEST_XCB
xcb_connection_t *xcbConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Moves and sizes the X window as a window manager would, through Qt's own connection,
// so that Qt learns of it as of any window manager's change.
void configureAsAWindowManager(const QWidget &window, const QRect &rect)
{
    const uint32_t values[]
        = {uint32_t(rect.x()), uint32_t(rect.y()), uint32_t(rect.width()), uint32_t(rect.height())};
    xcb_connection_t *connection = xcbConnection();
    xcb_configure_window(connection, xcb_window_t(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

// What the window's WM_NORMAL_HINTS hand the window manager (what Qt last wrote there):
// the position and size (null if they hand none) and the minimum size.
struct SizeHints
{
    QRect geometry;
    QSize minimum;
};

SizeHints sizeHintsOf(const QWidget &window)
{
    xcb_connection_t *connection = xcbConnection();
    // WM_SIZE_HINTS: flags, x, y, width, height, minimum width and height, then the
    // other limits, 18 values in all.
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(window.winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    SizeHints result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 7 * 4) {
        const auto *hints = static_cast<const int32_t *>(xcb_get_property_value(reply));
        constexpr int32_t userPosition = 1, userSize = 2, programPosition = 4, programSize = 8,
                          minimumSize = 16;
        if (hints[0] & (userSize | programSize)) {
            const bool positioned = hints[0] & (userPosition | programPosition);
            result.geometry = QRect(positioned ? hints[1] : 0, positioned ? hints[2] : 0, hints[3], hints[4]);
        }
        if (hints[0] & minimumSize)
            result.minimum = QSize(hints[5], hints[6]);
    }
    free(reply);
    return result;
}
#endif

} // namespace

class TestModernWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleBar_isFinalBeforeShow()
    {
        QModernDialog dialog;
        QModernMainWindow window;
        for (QWidget *top : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(&window)}) {
            QModernTitleBar *bar = top == &dialog ? dialog.titleBar() : window.titleBar();
            QVERIFY(bar);
            QCOMPARE(bar->height(), QModernTitleBar::HEIGHT);
            QCOMPARE(bar->parentWidget(), top);
            QVERIFY(top->windowFlags() & Qt::FramelessWindowHint);
            QCOMPARE(bar->objectName(), QStringLiteral("title-bar"));
            for (const char *name : {"title-bar-icon", "title-bar-title", "title-bar-minimize",
                                     "title-bar-maximize", "title-bar-close"})
                QVERIFY2(bar->findChild<QWidget *>(QLatin1String(name)), name);
        }
    }

    void hiddenButtons_stayHidden()
    {
        QModernMainWindow window;
        window.setWindowButtonVisible(WindowButton::Minimize, false);
        window.setWindowButtonVisible(WindowButton::Close, false);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        window.showMaximized();
        window.showNormal();
        QModernTitleBar *bar = window.titleBar();
        QVERIFY(bar->windowButton(WindowButton::Minimize)->isHidden());
        QVERIFY(bar->windowButton(WindowButton::Close)->isHidden());
        QVERIFY(bar->windowButton(WindowButton::Maximize)->isVisible());
        QVERIFY(!window.isWindowButtonVisible(WindowButton::Minimize));
        QVERIFY(window.isWindowButtonVisible(WindowButton::Maximize));
        window.setWindowButtonVisible(WindowButton::Close, true);
        QVERIFY(bar->windowButton(WindowButton::Close)->isVisible());
    }

    void titleBarButtons_areNamed_data() { addWindowRows(); }

    // A screen reader tells the three glyph buttons apart by name, and a pointer
    // resting on one gets the same words; Maximize says Restore while maximized, in
    // the language of the translator installed.
    void titleBarButtons_areNamed()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<QWidget> window = showFrameless(kind, QRect(100, 100, 400, 300));
        QVERIFY(window);
        QModernTitleBar *bar = titleBarOf(window.get());
        const auto names = [bar] {
            QStringList result;
            for (WindowButton which : {WindowButton::Minimize, WindowButton::Maximize, WindowButton::Close}) {
                QAbstractButton *button = bar->windowButton(which);
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
                const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
                if (button->toolTip() != name)
                    return QStringList {
                        QStringLiteral("tip \"%1\" beside name \"%2\"").arg(button->toolTip(), name)};
                result << name;
            }
            return result;
        };
        const QStringList normal {QStringLiteral("Minimize"), QStringLiteral("Maximize"),
                                  QStringLiteral("Close")};
        const QStringList maximized {QStringLiteral("Minimize"), QStringLiteral("Restore"),
                                     QStringLiteral("Close")};
        QCOMPARE(names(), normal);
        window->showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(names(), maximized, testlimits::waitMs);
        // At the screen's top, a tip opens below its button, not over it and the pointer.
        for (WindowButton which : {WindowButton::Minimize, WindowButton::Maximize, WindowButton::Close}) {
            QAbstractButton *button = bar->windowButton(which);
            const QPoint centre = button->rect().center();
            QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
            QCoreApplication::sendEvent(button, &help);
            varnel::QToolTip *tip = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *candidate = qobject_cast<varnel::QToolTip *>(top);
                if (candidate && candidate->isVisible() && candidate->text() == button->toolTip())
                    tip = candidate;
            }
            QVERIFY2(tip, qPrintable(button->toolTip()));
            const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(
                tip->geometry().top() > buttonOnScreen.bottom(),
                qPrintable(QDebug::toString(tip->geometry()) + " over " + QDebug::toString(buttonOnScreen)));
        }
        window->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(names(), normal, testlimits::waitMs);

        std::unique_ptr<QTranslator> chinese = varnelTranslator(QLocale(QStringLiteral("zh_CN")));
        QVERIFY(chinese);
        QCoreApplication::installTranslator(chinese.get());
        QTRY_COMPARE_WITH_TIMEOUT(
            names(),
            (QStringList {QStringLiteral("最小化"), QStringLiteral("最大化"), QStringLiteral("关闭")}),
            testlimits::waitMs);
        QCoreApplication::removeTranslator(chinese.get());
        QTRY_COMPARE_WITH_TIMEOUT(names(), normal, testlimits::waitMs);
    }

    void content_liesBelowTheTitleBar()
    {
        LabelDialog dialog;
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        QCOMPARE(dialog.titleBar()->geometry(), QRect(0, 0, 300, QModernTitleBar::HEIGHT));
        QCOMPARE(dialog.label->geometry(),
                 QRect(0, QModernTitleBar::HEIGHT, 300, 200 - QModernTitleBar::HEIGHT));
        QVERIFY(dialog.minimumSizeHint().height() > QModernTitleBar::HEIGHT);

        QModernMainWindow window;
        auto *bar = new QToolBar;
        bar->addAction(QStringLiteral("Tool"));
        window.addToolBar(Qt::TopToolBarArea, bar);
        auto *central = new QLabel(QStringLiteral("central"));
        window.setCentralWidget(central);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        QCOMPARE(window.titleBar()->geometry(), QRect(0, 0, 400, QModernTitleBar::HEIGHT));
        QVERIFY(bar->geometry().top() >= QModernTitleBar::HEIGHT);
        QVERIFY(central->geometry().top() > bar->geometry().top());
        window.resize(500, 300);
        QCOMPARE(window.titleBar()->width(), 500);
        window.showMaximized();
        QTRY_COMPARE_WITH_TIMEOUT(window.titleBar()->geometry(),
                                  QRect(0, 0, window.width(), QModernTitleBar::HEIGHT), testlimits::waitMs);
    }

    void titleBarGlyphs_takeTheWindowsTextColour_data() { addWindowRows(); }

    // The glyphs stand on the window's background and take its text colour, as the
    // title does, whatever the theme, also when the palette changes while shown.
    void titleBarGlyphs_takeTheWindowsTextColour()
    {
        QFETCH(QString, kind);
        QTheme::instance()->setDark(true); // light glyphs, were they the theme's
        const auto restore = qScopeGuard([] { QTheme::instance()->setDark(false); });
        const std::unique_ptr<QWidget> window = makeFrameless(kind);
        const auto paint = [&window](const QColor &text) {
            QPalette palette = window->palette();
            palette.setColor(QPalette::Window, Qt::black);
            palette.setColor(QPalette::WindowText, text);
            window->setPalette(palette);
        };
        paint(Qt::green);
        window->setGeometry(100, 100, 400, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), testlimits::waitMs));
        QModernTitleBar *bar = titleBarOf(window.get());
        // The strongest pixel of each glyph is of the text colour's hue alone: an
        // antialiased edge blends it with the black behind it, nothing else.
        const auto glyphsIn = [bar](int channel) {
            for (const WindowButton which :
                 {WindowButton::Minimize, WindowButton::Maximize, WindowButton::Close}) {
                const QImage image = bar->windowButton(which)->grab().toImage();
                QColor strongest(Qt::black);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        if (c.lightness() > strongest.lightness())
                            strongest = c;
                    }
                }
                const int channels[] = {strongest.red(), strongest.green(), strongest.blue()};
                for (int i = 0; i < 3; ++i) {
                    if (i == channel ? channels[i] < 100 : channels[i] > 10) {
                        qWarning() << "button" << int(which) << strongest;
                        return false;
                    }
                }
            }
            return true;
        };
        QVERIFY(glyphsIn(1));
        paint(Qt::blue);
        QVERIFY(glyphsIn(2));
    }

    void frameLine_liesAboveTheContentWhileFramed_data() { addWindowRows(); }

    void frameLine_liesAboveTheContentWhileFramed()
    {
        QFETCH(QString, kind);
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, Qt::red);
        content->setPalette(palette);
        const std::unique_ptr<QWidget> window = makeFramelessWith(kind, content);
        window->setGeometry(100, 100, 300, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), testlimits::waitMs));
        // The content reaches the edges, under the line, which takes the outermost
        // pixels while the window is framed, and only those.
        QCOMPARE(content->geometry(), QRect(0, QModernTitleBar::HEIGHT, 300, 200 - QModernTitleBar::HEIGHT));
        const QRgb line = window->palette().color(QPalette::Mid).rgb();
        const QRgb red = QColor(Qt::red).rgb();
        QVERIFY(line != red);
        const auto pixel = [&window](int x, int y) { return window->grab().toImage().pixel(x, y); };
        for (const QPoint &edge : {QPoint(0, 100), QPoint(299, 100), QPoint(150, 199), QPoint(150, 0)})
            QCOMPARE(pixel(edge.x(), edge.y()), line);
        for (const QPoint &inside : {QPoint(1, 100), QPoint(298, 100), QPoint(150, 198)})
            QCOMPARE(pixel(inside.x(), inside.y()), red);

        // None while maximized: the content takes the screen's edges.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("Maximizing needs a window manager");
        window->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized() && window->width() > 300, testlimits::waitMs);
        QCOMPARE(pixel(0, 100), red);
        QCOMPARE(pixel(window->width() - 1, 100), red);
        QCOMPARE(pixel(150, window->height() - 1), red);
        window->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized(), testlimits::waitMs);
        if (qtRestores(kind, QRect(100, 100, 300, 200))) {
            waitForTheWindowSystem([&window] { return window->geometry() == QRect(100, 100, 300, 200); });
            QCOMPARE(window->geometry(), QRect(100, 100, 300, 200));
        }
        QCOMPARE(pixel(0, 100), line);
    }

    void stateChange_leavesTheSizeLimitsAlone_data() { addWindowRows(); }

    void stateChange_leavesTheSizeLimitsAlone()
    {
        // Qt hands the window manager the window's limits again, with the geometry that
        // the window has at that moment, whenever they change; a change of state must
        // not change them (see stateChange_leavesTheSizeHintsAlone).
        QFETCH(QString, kind);
        const std::unique_ptr<QWidget> window
            = makeFramelessWith(kind, new QLabel(QStringLiteral("content")));
        window->setGeometry(100, 100, 400, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), testlimits::waitMs));
        QWindow *handle = window->windowHandle();
        QCoreApplication::sendPostedEvents();
        const QSize minimum = handle->minimumSize();
        const QSize maximum = handle->maximumSize();
        const QMargins margins = window->contentsMargins();
        QVERIFY(minimum.height() > QModernTitleBar::HEIGHT);
        for (void (QWidget::*show)() : {&QWidget::showMaximized, &QWidget::showFullScreen,
                                        &QWidget::showNormal, &QWidget::showMinimized}) {
            (window.get()->*show)();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(handle->minimumSize(), minimum);
            QCOMPARE(handle->maximumSize(), maximum);
            QCOMPARE(window->contentsMargins(), margins);
        }
    }

    void subclassMargins_areMeasuredFromTheTop()
    {
        LabelDialog dialog;
        dialog.setContentsMargins(0, 5, 0, 0);
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        QCOMPARE(dialog.label->geometry().top(), 5);
        // A change of state does not take the subclass's margins back.
        dialog.showMaximized();
        dialog.showNormal();
        QCOMPARE(dialog.contentsMargins(), QMargins(0, 5, 0, 0));
    }

    void title_followsTheWindow()
    {
        QModernDialog dialog;
        auto *title = dialog.titleBar()->findChild<QLabel *>(QStringLiteral("title-bar-title"));
        QVERIFY(title);
        QCOMPARE(title->text(), QString());
        dialog.setWindowTitle(QStringLiteral("Report[*]"));
        QCOMPARE(title->text(), QStringLiteral("Report"));
        dialog.setWindowModified(true);
        QCOMPARE(title->text(), QStringLiteral("Report*"));
        auto *icon = dialog.titleBar()->findChild<QLabel *>(QStringLiteral("title-bar-icon"));
        QVERIFY(icon->isHidden());
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        dialog.setWindowIcon(QIcon(pixmap));
        QVERIFY(!icon->isHidden());
    }

    void buttons_actOnTheWindow()
    {
        QModernMainWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        QModernTitleBar *bar = window.titleBar();
        bar->windowButton(WindowButton::Maximize)->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), testlimits::waitMs);
        bar->windowButton(WindowButton::Maximize)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isMaximized(), testlimits::waitMs);

        // A double click on the bar maximizes only while Maximize is offered.
        window.setWindowButtonVisible(WindowButton::Maximize, false);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(!window.isMaximized());
        window.setWindowButtonVisible(WindowButton::Maximize, true);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
        QTRY_VERIFY_WITH_TIMEOUT(window.isMaximized(), testlimits::waitMs);
        window.showNormal();

        bar->windowButton(WindowButton::Close)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), testlimits::waitMs);
    }

    void titleBarPress_startsTheSystemMoveOnlyPastTheDragDistance_data() { addWindowRows(); }

    void titleBarPress_startsTheSystemMoveOnlyPastTheDragDistance()
    {
        QFETCH(QString, kind);
        SystemMoveRecorder windowSystem;
        const std::unique_ptr<QWidget> window = showFrameless(kind, QRect(100, 100, 400, 300));
        QVERIFY(window);
        QWindow *handle = window->windowHandle();
        const QPoint start = window->pos();
        const int distance = QApplication::startDragDistance();

        // A click, even one that the hand shakes a little, leaves the window alone.
        QTest::mousePress(handle, Qt::LeftButton, {}, ON_THE_BAR);
        QCOMPARE(windowSystem.moves, 0);
        QTest::mouseMove(handle, ON_THE_BAR + QPoint(distance - 1, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, ON_THE_BAR + QPoint(distance - 1, 0));
        QCOMPARE(windowSystem.moves, 0);
        QCOMPARE(window->pos(), start);
        QVERIFY(!window->isMaximized());

        // A drag hands the window to the window system, once, with the window caught
        // up with the pointer, so that the point grabbed stays under it; the window
        // moves no further itself.
        QTest::mousePress(handle, Qt::LeftButton, {}, ON_THE_BAR);
        QTest::mouseMove(handle, ON_THE_BAR + QPoint(0, distance - 1));
        QCOMPARE(windowSystem.moves, 0);
        QCOMPARE(window->pos(), start);
        QTest::mouseMove(handle, ON_THE_BAR + QPoint(distance, distance));
        QCOMPARE(windowSystem.moves, 1);
        QCOMPARE(windowSystem.movedWindow, handle);
        QCOMPARE(windowSystem.movedFrom, start + QPoint(distance, distance));
        QTest::mouseMove(handle, ON_THE_BAR + QPoint(3 * distance, distance));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, ON_THE_BAR + QPoint(3 * distance, distance));
        QCOMPARE(windowSystem.moves, 1);
        QCOMPARE(window->pos(), start + QPoint(distance, distance));
    }

    void titleBarDoubleClick_maximizesAndRestores_data() { addWindowRows(); }

    void titleBarDoubleClick_maximizesAndRestores()
    {
        QFETCH(QString, kind);
        SystemMoveRecorder windowSystem;
        const std::unique_ptr<QWidget> window = showFrameless(kind, QRect(100, 100, 400, 300));
        QVERIFY(window);
        QWindow *handle = window->windowHandle();

        QTest::mouseDClick(handle, Qt::LeftButton, {}, ON_THE_BAR);
        QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), testlimits::waitMs);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, ON_THE_BAR);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized(), testlimits::waitMs);
        QCOMPARE(windowSystem.moves, 0);
        if (qtRestores(kind, QRect(100, 100, 400, 300))) {
            waitForTheWindowSystem([&window] { return window->geometry() == QRect(100, 100, 400, 300); });
            QCOMPARE(window->geometry(), QRect(100, 100, 400, 300));
        }

        // Not while the window offers no Maximize.
        titleBarOf(window.get())->setWindowButtonVisible(WindowButton::Maximize, false);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, ON_THE_BAR);
        QVERIFY(!window->isMaximized());
    }

    void titleBarDrag_movesTheWindow_data() { addWindowRows(); }

    void titleBarDrag_movesTheWindow()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<QWidget> window = showFrameless(kind, QRect(100, 100, 300, 200));
        QVERIFY(window);
        const QPoint start = window->pos();
        if (!movesByItself())
            QSKIP("The window system moves the window itself");
        QWindow *handle = window->windowHandle();
        const int distance = QApplication::startDragDistance();
        // Short of the drag distance, a press is still a click.
        dragWindow(handle, ON_THE_BAR, ON_THE_BAR + QPoint(distance - 1, 0));
        QCOMPARE(window->pos(), start);
        // Past it, the window follows the pointer from where it was grabbed.
        dragWindow(handle, ON_THE_BAR, ON_THE_BAR + QPoint(50, 20));
        QCOMPARE(window->pos(), start + QPoint(50, 20));
        // A drag inside the content moves nothing.
        dragWindow(handle, QPoint(100, 100), QPoint(120, 120));
        QCOMPARE(window->pos(), start + QPoint(50, 20));
    }

    void edgeDrag_resizesTheWindow_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // The window is at (100, 100) sized 300 x 200, at least 200 x 150.
        QTest::newRow("right edge") << QPoint(298, 100) << QPoint(40, 0) << QRect(100, 100, 340, 200);
        QTest::newRow("bottom edge") << QPoint(150, 198) << QPoint(0, 30) << QRect(100, 100, 300, 230);
        QTest::newRow("left edge") << QPoint(1, 100) << QPoint(-20, 0) << QRect(80, 100, 320, 200);
        QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(10, 10) << QRect(110, 110, 290, 190);
        QTest::newRow("left edge past the minimum")
            << QPoint(1, 100) << QPoint(500, 0) << QRect(200, 100, 200, 200);
        QTest::newRow("inside") << QPoint(150, 100) << QPoint(40, 40) << QRect(100, 100, 300, 200);
    }

    void edgeDrag_resizesTheWindow()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        LabelDialog dialog;
        dialog.setMinimumSize(200, 150);
        dialog.setGeometry(100, 100, 300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        if (!movesByItself())
            QSKIP("The window system resizes the window itself");
        dragWindow(dialog.windowHandle(), from, from + delta);
        QCOMPARE(dialog.geometry(), expected);
    }

    void edgeHover_showsTheResizeCursor()
    {
        LabelDialog dialog;
        dialog.label->setCursor(Qt::IBeamCursor);
        dialog.setGeometry(100, 100, 300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        QWindow *handle = dialog.windowHandle();
        QTest::mouseMove(handle, QPoint(298, 100));
        QCOMPARE(handle->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(handle, QPoint(1, 198));
        QCOMPARE(handle->cursor().shape(), Qt::SizeBDiagCursor);
        QTest::mouseMove(handle, QPoint(150, 100));
        QCOMPARE(handle->cursor().shape(), Qt::IBeamCursor);
    }

    void edgeDrag_resizesAMinimizedWindowLeftOnScreen()
    {
        // A window manager without minimizing (a tiling one) leaves the window on screen
        // while Qt holds it minimized; offscreen does the same. Its edges still resize
        // it, as the window system's own edges would.
        if (!movesByItself())
            QSKIP("The window system resizes the window itself");
        LabelDialog dialog;
        dialog.setGeometry(100, 100, 300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        QWindow *handle = dialog.windowHandle();
        dialog.showMinimized();
        QVERIFY(dialog.isMinimized());
        QVERIFY(handle->isExposed());
        QTest::mouseMove(handle, QPoint(298, 100));
        QCOMPARE(handle->cursor().shape(), Qt::SizeHorCursor);
        dragWindow(handle, QPoint(298, 100), QPoint(338, 100));
        QCOMPARE(dialog.geometry(), QRect(100, 100, 340, 200));
        dragWindow(handle, QPoint(150, 1), QPoint(150, 21));
        QCOMPARE(dialog.geometry(), QRect(100, 120, 340, 180));
    }

    void stateChange_leavesTheSizeHintsAlone()
    {
#ifndef VARNEL_TEST_XCB
        QSKIP("Built without xcb: reads the window's X11 size hints");
#else
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Reads the window's X11 size hints: runs under Xvfb");
        // Qt writes the size hints anew, with the window's geometry as it has it then,
        // whenever the window's minimum size changes. A window manager that reads them
        // while the window is maximized, or before Qt has learnt of the restored
        // geometry, may keep the maximized size when it restores the window (icewm).
        // No window manager runs here: the test stands in for one, answering each
        // state change after Qt has handled what it posted.
        QModernMainWindow window;
        window.setCentralWidget(new QLabel(QStringLiteral("central")));
        const QRect normal(100, 100, 400, 300);
        window.setGeometry(normal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        QCoreApplication::sendPostedEvents();
        const QSize minimum = sizeHintsOf(window).minimum;
        QVERIFY(minimum.isValid());
        QCOMPARE(sizeHintsOf(window).geometry, normal);
        const QRect maximized = window.screen()->availableGeometry();
        QVERIFY(maximized.size() != normal.size());

        window.showMaximized();
        QCoreApplication::sendPostedEvents();
        configureAsAWindowManager(window, maximized);
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), maximized, testlimits::waitMs);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(sizeHintsOf(window).minimum, minimum);
        QCOMPARE(sizeHintsOf(window).geometry, normal);

        window.showNormal();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(sizeHintsOf(window).minimum, minimum);
        QCOMPARE(sizeHintsOf(window).geometry, normal);
        configureAsAWindowManager(window, normal);
        QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), normal, testlimits::waitMs);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(sizeHintsOf(window).minimum, minimum);
        QCOMPARE(sizeHintsOf(window).geometry, normal);
#endif
    }

    void fixedSize_isNotResized()
    {
        LabelDialog dialog;
        dialog.setFixedSize(300, 200);
        dialog.move(100, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        dragWindow(dialog.windowHandle(), QPoint(298, 100), QPoint(350, 100));
        QCOMPARE(dialog.size(), QSize(300, 200));
    }
};

QTEST_MAIN(TestModernWindow)
#include "tst_modernwindow.moc"
