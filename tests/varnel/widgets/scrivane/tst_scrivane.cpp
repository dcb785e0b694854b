/*
 * Drives a QScrivane editor through its public calls, through Qt events and through its internal
 * members, and checks text, announced changes, caret, fonts, margins and painted pixels. Small
 * logging extensions and a fixed-width panel make the order of lifecycle calls and the layout
 * visible. Several tests change a live editor and then compare it with a fresh one built in the
 * final state, down to the pixels. Checks of scrolling and painting first show the editor and wait
 * for its window, and cleanup() undoes the application-wide style sheet and theme between tests.
 */
#include "varnel/widgets/scrivane/scrivane.h"

#include "../themeswitch.h"
#include "testlimits.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/livrey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/extensions/completerextension.h"
#include "varnel/widgets/scrivane/extensions/countgutter.h"
#include "varnel/widgets/scrivane/extensions/datemargin.h"
#include "varnel/widgets/scrivane/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrollbar.h"

#include <QClipboard>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace varnel;

namespace {

// Passed to the constructor in place of the default extensions, so that a test meets just the
// extensions it installs itself.
const QList<QCodeExtensionProvider> none;

// The editor has no parent widget, so the returned pointer is its sole owner. The text goes in
// after construction, which leaves the caret at 0 and no undo history.
std::unique_ptr<QScrivane> editorWith(const QString &text = QString())
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, none);
    editor->setPlainText(text);
    return editor;
}

// Extensions that log their lifecycle and hooks into a shared list.
class LoggingExtension : public QCodeExtension
{
public:
    LoggingExtension(QScrivane *editor, QStringList *log)
        : QCodeExtension(editor)
        , log(log)
    { }
    void activate() override { log->append(extensionName() + QStringLiteral(".activate")); }
    void deactivate() override { log->append(extensionName() + QStringLiteral(".deactivate")); }
    void setFont(const QFont &font) override
    {
        // Logged before the base class applies the font, so the log shows the order in which the
        // calls arrive even if the base call did further work.
        log->append(extensionName() + QStringLiteral(".setFont"));
        QCodeExtension::setFont(font);
    }
    QStringList *log;
};

// The name is spelled as character arguments because a string literal can't be a template
// argument. Ext<300, 'A'> and Ext<999, 'A'> are therefore different types with the same name,
// which is what the tests for refused twins need.
template<int Z, char... Name> class Ext : public LoggingExtension
{
    VARNEL_CODE_EXTENSION
public:
    // The temporary list lives until the end of this initializer, long enough for fromLatin1() to
    // copy its characters. They have no terminating zero, so the length has to be passed.
    static inline const QString A_NAME
        = QString::fromLatin1(std::initializer_list<char> {Name...}.begin(), sizeof...(Name));
    static constexpr int A_Z_ORDER = Z;
    using LoggingExtension::LoggingExtension;
};

// Takes the base class's z order.
class Unordered : public LoggingExtension
{
    VARNEL_CODE_EXTENSION
public:
    static inline const QString A_NAME = QStringLiteral("U");
    using LoggingExtension::LoggingExtension;
};

// Throws after the object has been built, the point at which an installer already holds an
// extension that it has to dispose of.
class FailingActivation : public QCodeExtension
{
    VARNEL_CODE_EXTENSION
public:
    static inline const QString A_NAME = QStringLiteral("failing");
    using QCodeExtension::QCodeExtension;
    void activate() override { throw ValueError(QStringLiteral("activate")); }
};

// A left panel with a fixed width of 12, so that a laid out editor shows a left margin of exactly
// 12. It records its update() calls, and on deactivation it notes whether the layout still lists
// it.
class SidePanel : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("side");
    static constexpr Area A_AREA = Area::Left;
    SidePanel(QScrivane *editor, QStringList *log = nullptr)
        : QCodePanel(editor)
        , log(log)
    { }
    QSize sizeHint() const override { return {12, 12}; }
    void deactivate() override
    {
        // log is null when the panel was made with the editor alone, as in
        // construction_failingProvidersEndIt().
        if (log)
            log->append(editor()->_panelsLayoutManager->leftAreaPanels().contains(this) ? "listed"
                                                                                        : "unlisted");
    }
    using QCodePanel::update;
    // An override hides the base's other update() overloads; the using declaration above brings
    // them back for callers.
    void update(const std::optional<QRect> &rect, int dy) override
    {
        updates.append({rect, dy});
        QCodePanel::update(rect, dy);
    }
    QStringList *log;
    QList<std::pair<std::optional<QRect>, int>> updates;
};

// The log pointer is captured by value, so the provider can be kept and called after this function
// has returned. T needs a constructor that takes the editor and the log.
template<typename T> QCodeExtensionProvider logging(QStringList *log)
{
    return [log](QScrivane *editor) -> QCodeExtension * { return new T(editor, log); };
}

QStringList names(const QList<QCodeExtension *> &extensions)
{
    QStringList result;
    for (QCodeExtension *extension : extensions)
        result << extension->extensionName();
    return result;
}

// Adds no field, just a type of its own. A dynamic_cast can then tell whether a scheme was kept
// whole or cut down to its base class.
class DerivedScheme : public QCodeScheme
{
public:
    using QCodeScheme::QCodeScheme;
    std::unique_ptr<QCodeScheme> clone() const override { return std::make_unique<DerivedScheme>(*this); }
};

QImage grabViewport(QScrivane *editor)
{
    // grab() renders the viewport at the moment of the call, so a test can change a flag such as
    // _cursorVisible and see its effect without waiting for a paint event.
    return editor->viewport()->grab().toImage();
}

// What a font decides around the text: the margins, where the panels lie and the
// fonts of every extension and, with inner, of the widgets inside it.
QStringList marginFigures(QScrivane &editor, bool inner = true)
{
    const auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QMargins m = editor.viewportMargins();
    QStringList figures {
        QStringLiteral("margins %1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()),
        QStringLiteral("viewport ") + rect(editor.viewport()->geometry()),
    };
    for (QCodeExtension *extension : editor.extensions()) {
        // One line per extension in the editor's own order, so two editors match here only if
        // their extensions are ordered alike as well.
        QStringList line {extension->extensionName(), extension->font().key()};
        // A hidden panel contributes its font but no rectangle, since its geometry takes no part
        // in what is shown.
        if (qobject_cast<QCodePanel *>(extension) && extension->isVisible())
            line << rect(extension->geometry());
        // findChildren() searches recursively, so widgets nested deeper count too. With inner
        // false the line ends at the extension itself, for tests in which inner widgets may
        // rightly differ.
        for (const QWidget *child : inner ? extension->findChildren<QWidget *>() : QList<QWidget *>())
            line << child->font().key();
        figures << line.join(QStringLiteral(" | "));
    }
    return figures;
}

// Tests wait for this before comparing screenshots: two editors scrolled at different moments
// would otherwise be caught at different stages of the fading bars.
bool overlayBarsHidden(QScrivane &editor)
{
    return !editor._scrollDelegate->verticalScrollBar()->isVisible()
        && !editor._scrollDelegate->horizontalScrollBar()->isVisible();
}

// 200 rows with a fold region, the editor placed in its holder: what a font
// change moves.
void fillForFonts(QScrivane *editor)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("value_%1 = %1").arg(i);
    editor->setPlainText(lines.join(u'\n'));
    editor->document()->setBlockUserData(22, QStringLiteral("fold"), QFoldRegionPtr::create(25));
    // Smaller than the 440 by 320 that showForFonts() gives the holder by default, and fixed, so a
    // font change can move things inside the editor but not the editor itself.
    editor->setGeometry(0, 0, 420, 300);
}

// Shows the holder, then scrolls the editor and puts its caret.
bool showForFonts(QWidget &holder, QScrivane *editor, const QSize &size = QSize(440, 320))
{
    holder.resize(size);
    holder.show();
    // Reports failure by its return value, because QVERIFY returns without a value and can't stand
    // in a bool function. Callers wrap the whole call in QVERIFY.
    if (!QTest::qWaitForWindowExposed(&holder, testlimits::waitMs))
        return false;
    // Set after the window is exposed, when the editor has its real size and scroll range. Row 24
    // lies a little below row 20 at the top, so placing the caret leaves the scroll value at 20,
    // which later checks rely on.
    editor->verticalScrollBar()->setValue(20);
    editor->setTextCursor(editor->textCursor(QTextPoint {24, 3}));
    return true;
}

} // namespace

class TestScrivane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one. The
    // style sheet and the dark flag belong to the whole application and would otherwise leak into
    // the next test.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void themeSwitchWhileShown_data() { addThemeSwitchRows(); }

    // A theme switch while the editor is shown ends as an editor made under the new
    // theme: its actions show the new theme's icons, its context menu's rows the same
    // glyphs in the menu's colours. An icon the host gave an action stays.
    void themeSwitchWhileShown()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Icons are compared as rendered 16 by 16 images because QIcon has no equality operator.
        // The action icons come first, then the menu rows, both in their own order.
        const auto iconImages = [](QScrivane &editor) {
            QList<QImage> images;
            for (const ::QAction *action : editor.actions())
                images << action->icon().pixmap(QSize(16, 16)).toImage();
            auto *rows = editor._contextMenu->findChild<MenuActionListWidget *>();
            // In the colours the menu shows, which its style sheet gives when it shows.
            rows->ensurePolished();
            for (int row = 0; row < rows->count(); ++row)
                images << rows->item(row)->icon().pixmap(QSize(16, 16)).toImage();
            return images;
        };
        QPixmap red(16, 16);
        red.fill(Qt::red);

        // Run before the editor exists, so the editor is built under the old theme and has to
        // follow the later steps while it is shown.
        runThemeSteps(before);
        QScrivane editor;
        editor.setPlainText(QStringLiteral("one\ntwo"));
        editor.resize(300, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        const QImage hostIcon = QIcon(red).pixmap(QSize(16, 16)).toImage();
        // Given before the switch, so the switch meets an icon that isn't the theme's and has to
        // leave it alone.
        editor._copyAction->setIcon(QIcon(red));
        runThemeSteps(after);

        // Built after the steps, so it takes the new theme from the start. It gets the same red
        // copy icon, since the lists compared at the end include that action.
        QScrivane fresh;
        fresh._copyAction->setIcon(QIcon(red));
        QCOMPARE(editor._copyAction->icon().pixmap(QSize(16, 16)).toImage(), hostIcon);
        QCOMPARE(editor._undoAction->icon().pixmap(QSize(16, 16)).toImage(),
                 QTheme::instance()->icon(QStringLiteral("undo")).pixmap(QSize(16, 16)).toImage());
        QCOMPARE(iconImages(editor), iconImages(fresh));
    }

    void construction_defaults()
    {
        QScrivane editor;
        QTextDocumentEx *document = editor.document();
        QVERIFY(document);
        QCOMPARE(document->parent(), &editor);
        QVERIFY(document->isEmpty());
        QCOMPARE(editor.scheme(), Q_CODE_LIGHT);
        // Compares addresses, not contents: the editor refers to the shared features object and
        // holds no copy.
        QCOMPARE(&editor.features(), PLAIN_TEXT_FEATURES.get());
        QCOMPARE(editor.extensions().size(), defaultCodeExtensions().size());
        QVERIFY(!editor.isPerfTracing());
        QVERIFY(editor._perfHudsPane->isHidden());
        QCOMPARE(editor._perfHudsPane->objectName(), QStringLiteral("PerfHUDsPane"));
        QCOMPARE(editor.tabStopWidthSpaces(), 4);
        QVERIFY(editor.isUsingSpacesOverTab() && editor.isIntelligentBackspaceEnabled()
                && editor.isAutoClosingEnabled() && editor.isAutoSurroundingEnabled());
        QCOMPARE(editor.wordWrapMode(), QTextOption::NoWrap);
        // Width 0 stops Qt from drawing a caret of its own. The editor paints one that is
        // _cursorWidth, here 1, pixel wide and blinks it through _cursorVisible.
        QCOMPARE(editor.cursorWidth(), 0);
        QVERIFY(editor.centerOnScroll());
        QVERIFY(editor.hasMouseTracking() && editor.viewport()->hasMouseTracking());
        QVERIFY(editor._scrollDelegate);
        QVERIFY(editor._cursorBlinkTimer->isActive());
        QCOMPARE(editor._cursorBlinkTimer->interval(), 500);
        QVERIFY(editor._cursorVisible);
        QCOMPARE(editor._cursorWidth, 1);
        // No caret line is remembered until the caret has first moved or been placed.
        QVERIFY(!editor._lastCaretBlock.isValid());

        const QList<::QAction *> actions = editor.actions();
        QCOMPARE(actions.size(), 11);
        // The order of the actions is part of the check, not just their number, so a new action
        // changes the count and possibly the two ends.
        QCOMPARE(actions.first(), editor._undoAction);
        QCOMPARE(actions.last(), editor._toggleCommentAction);
        QVERIFY(!editor._undoAction->isEnabled() && !editor._redoAction->isEnabled());
        QVERIFY(editor._toggleCommentAction->text().isEmpty());
        QCOMPARE(editor._contextMenu->sections(),
                 (QStringList {QStringLiteral("undo-redo"), QStringLiteral("cut-paste-copy"),
                               QStringLiteral("select")}));
        // Without a QObject parent the menu isn't deleted along with a parent widget.
        QVERIFY(!editor._contextMenu->parent());
    }

    void construction_givenDocumentAndFeatures()
    {
        QTextDocumentEx document;
        // Written before the editor exists, so there is something to undo already. The undo action
        // has to read that state at construction, as no later signal will tell it.
        QTextCursor(&document).insertText(QStringLiteral("text"));
        auto features = std::make_shared<QLanguageFeatures>();
        {
            // The inner scope ends the editor while the document lives on, which lets the text be
            // read again afterwards to show that the document survived.
            QScrivane editor(&document, features, none);
            QCOMPARE(editor.document(), &document);
            QCOMPARE(&editor.features(), features.get());
            QVERIFY(editor._undoAction->isEnabled());
            // Read through the pointer: a change shows at once.
            features->comments.lineComment = QStringLiteral("#");
            QCOMPARE(editor.features().comments.lineComment, QStringLiteral("#"));
        }
        QCOMPARE(document.toPlainText(), QStringLiteral("text")); // not the editor's to delete
        // A null document is accepted and replaced by one of the editor's own, but null features
        // are refused.
        QVERIFY_THROWS_EXCEPTION(TypeError, QScrivane(nullptr, nullptr, none));
    }

    void construction_failingProvidersEndIt()
    {
        QStringList log;
        // QPointers turn null when their object is deleted, which makes them proof that a failed
        // constructor cleaned up.
        QPointer<QCodeExtension> first;
        QPointer<QCodeExtension> panel;
        // Four providers run in list order: the panel, the first A, a second A with another z
        // order, then B. The panel logs nothing here because it gets no log.
        const QList<QCodeExtensionProvider> twins {
            [&](QScrivane *editor) -> QCodeExtension * { return panel = new SidePanel(editor); },
            [&](QScrivane *editor) -> QCodeExtension * { return first = new Ext<1, 'A'>(editor, &log); },
            logging<Ext<2, 'A'>>(&log),
            logging<Ext<3, 'B'>>(&log),
        };
        QVERIFY_THROWS_EXCEPTION(RuntimeError, QScrivane(nullptr, PLAIN_TEXT_FEATURES, twins));
        // The twin is refused before it hears of the editor, and B is never made.
        QCOMPARE(log, (QStringList {QStringLiteral("A.setFont"), QStringLiteral("A.activate")}));
        // Checked without running the event loop, so the extensions must be gone by the time the
        // exception arrives and not merely be scheduled for deletion.
        QVERIFY(!first && !panel); // nothing left behind

        // Here the provider itself throws, and its ValueError comes through unchanged. An empty
        // provider in the list gives a TypeError instead.
        const QList<QCodeExtensionProvider> throwing {
            [](QScrivane *) -> QCodeExtension * { throw ValueError(QStringLiteral("provider")); }};
        QVERIFY_THROWS_EXCEPTION(ValueError, QScrivane(nullptr, PLAIN_TEXT_FEATURES, throwing));
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 QScrivane(nullptr, PLAIN_TEXT_FEATURES, {QCodeExtensionProvider()}));
    }

    void extensions_installOrderAndRefusals()
    {
        auto editor = editorWith();
        QStringList log;
        editor->installExtension(logging<Ext<300, 'A'>>(&log));
        editor->installExtension(logging<Ext<301, 'B'>>(&log));
        editor->installExtension(logging<Ext<300, 'C'>>(&log));
        editor->installExtension(logging<Unordered>(&log));
        editor->installExtension(logging<Ext<0, 'D'>>(&log));
        // A higher z order comes first: B with 301, then A and C with 300 in the order of
        // installation, and D with 0 last. U has to lie between those values to stand where it
        // does.
        QCOMPARE(names(editor->extensions()), (QStringList {"B", "A", "C", "U", "D"}));
        QCOMPARE(editor->extension(QStringLiteral("C"))->zOrder(), 300);
        QVERIFY(editor->extension<Unordered>());
        QVERIFY(!editor->extension(QStringLiteral("missing")));

        // Refused after it was made: never activated, the list untouched.
        log.clear();
        // Its z order of 999 would have put it at the front, but the name A is already taken and
        // decides first.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->installExtension(logging<Ext<999, 'A'>>(&log)));
        QVERIFY(log.isEmpty());
        QCOMPARE(names(editor->extensions()), (QStringList {"B", "A", "C", "U", "D"}));
        QVERIFY_THROWS_EXCEPTION(TypeError, editor->installExtension([](QScrivane *) { return nullptr; }));
        QPointer<QCodeExtension> failing;
        // The lambda stores the pointer on its way out, so the test can watch the object even
        // though installExtension() throws and returns nothing.
        QVERIFY_THROWS_EXCEPTION(ValueError, editor->installExtension([&](QScrivane *e) -> QCodeExtension * {
            return failing = new FailingActivation(e);
        }));
        // Deleted at once, unlike an extension that was uninstalled in the normal way, which goes
        // through a deferred deletion.
        QVERIFY(!failing);
        QVERIFY(!editor->extension(QStringLiteral("failing")));

        // Out and in again: placed by its z order, after its equals.
        QPointer<QCodeExtension> a = editor->extension(QStringLiteral("A"));
        editor->uninstallExtension(QStringLiteral("A"));
        // Uninstalling an unknown name does nothing; the single line in the log belongs to A.
        editor->uninstallExtension(QStringLiteral("missing"));
        QCOMPARE(log, QStringList {QStringLiteral("A.deactivate")});
        QVERIFY(a); // deleted later
        // The wait runs the event loop, which is where the deferred deletion happens.
        QTRY_VERIFY_WITH_TIMEOUT(!a, testlimits::waitMs);
        editor->installExtension(logging<Ext<300, 'A'>>(&log));
        // A now follows C. Both have z order 300, and the one installed later goes behind.
        QCOMPARE(names(editor->extensions()), (QStringList {"B", "C", "A", "U", "D"}));
    }

    void extensions_panelsGoThroughTheLayout()
    {
        auto editor = editorWith();
        QStringList log;
        editor->installExtension(logging<SidePanel>(&log));
        auto *panel = editor->extension<SidePanel>();
        QCOMPARE(editor->_panelsLayoutManager->leftAreaPanels(), QList<QCodePanel *> {panel});
        // The panel is a child of the editor itself, not of the viewport, because it lies in the
        // margin beside the viewport.
        QCOMPARE(panel->parentWidget(), editor.get());

        editor->update();
        // A plain update() reaches the panel without a rectangle and with a shift of 0, which
        // stands for the whole panel rather than one strip or a scroll.
        QCOMPARE(panel->updates.last(), (std::pair {std::optional<QRect>(), 0}));

        QSignalSpy scrolled(editor.get(), &QScrivane::contentScrolled);
        // 200 lines in an editor 100 px high make sure that there is something to scroll.
        editor->setPlainText(QString(QStringLiteral("line\n")).repeated(200));
        editor->resize(200, 100);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QCOMPARE(editor->viewportMargins().left(), 12); // laid out on show and resize
        editor->verticalScrollBar()->setValue(20);
        QVERIFY(!scrolled.isEmpty());
        // The second argument is the vertical shift. Scrolling down moves the contents up, hence a
        // negative value.
        QCOMPARE(scrolled.last().at(1).toInt() < 0, true);

        QPointer<QCodePanel> gone = panel;
        editor->uninstallExtension(QStringLiteral("side"));
        // The panel writes "listed" from inside its own deactivate(), so it can still find itself
        // in the layout at that moment.
        QCOMPARE(log, QStringList {QStringLiteral("listed")}); // deactivated before the layout forgets it
        QVERIFY(editor->_panelsLayoutManager->leftAreaPanels().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!gone, testlimits::waitMs);
    }

    void textCursor_forms_data()
    {
        // begin/end: "-" none, "n" a position, "r,c" a point, "@x,y" a viewport point
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");

        // Document "abc\ndef\nghi" (characterCount 11); the editor's cursor selects
        // 5 to 2 (anchor 5).
        QTest::newRow("none copies the caret") << "-"
                                               << "-" << 5 << 2;
        // The missing begin takes the anchor, 5, and not the caret at 2.
        QTest::newRow("none to an end") << "-"
                                        << "9" << 5 << 9;
        // Positions are clamped to the document: -3 becomes 0, and 99 in the next row becomes 11.
        QTest::newRow("negative") << "-3"
                                  << "-" << 0 << 0;
        QTest::newRow("past the end") << "99"
                                      << "-" << 11 << 11;
        QTest::newRow("forward") << "2"
                                 << "5" << 2 << 5;
        QTest::newRow("backward") << "5"
                                  << "2" << 5 << 2;
        QTest::newRow("to far away") << "2"
                                     << "1000000" << 2 << 11;
        // Row 1 starts at 4, after three letters and a line break.
        QTest::newRow("point") << "1,0"
                               << "-" << 4 << 4;
        // A negative column stops at the start of its own row and does not run back into the row
        // above.
        QTest::newRow("negative column") << "1,-3"
                                         << "-" << 4 << 4;
        // A column isn't limited to its row: 0 + 7 = 7 passes the end of row 0 at 3 and lands at
        // the end of row 1.
        QTest::newRow("column runs on") << "0,7"
                                        << "-" << 7 << 7;
        // 8 + 50 = 58 is then clamped to the end of the document, 11.
        QTest::newRow("column past the end") << "2,50"
                                             << "-" << 11 << 11;
        // Row 2 starts at 8, so column 2 is position 10, while the begin point 0,1 is position 1.
        QTest::newRow("point to point") << "0,1"
                                        << "2,2" << 1 << 10;
        QTest::newRow("viewport point") << "@0,0"
                                        << "-" << 0 << 0;
    }

    void textCursor_forms()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, anchor);
        QFETCH(int, position);
        auto editor = editorWith(QStringLiteral("abc\ndef\nghi"));
        // Selected backwards, so that anchor and caret differ and a row can tell which of the two
        // was used.
        editor->setTextCursor(editor->textCursor(5, 2));
        auto place = [](const QString &text) -> std::optional<QCursorPlace> {
            if (text == u"-")
                return std::nullopt;
            // Tested before the comma, since a viewport point such as "@0,0" contains a comma too.
            if (text.startsWith(u'@')) {
                const QStringList xy = text.mid(1).split(u',');
                return QPoint(xy[0].toInt(), xy[1].toInt());
            }
            if (text.contains(u',')) {
                const QStringList rc = text.split(u',');
                return QTextPoint {rc[0].toInt(), rc[1].toInt()};
            }
            return text.toInt();
        };
        QPenpoint cursor = editor->textCursor(place(begin), place(end));
        QCOMPARE(cursor.anchor(), anchor);
        QCOMPARE(cursor.position(), position);
        // A copy: moving it leaves the caret.
        cursor.movePosition(QTextCursor::End);
        // The qualified call reads Qt's own cursor, the real caret, which still stands where
        // setTextCursor() put it.
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), 2);
    }

    void positions_roundTripAndOrder()
    {
        // The emoji lies outside the basic plane and takes two UTF-16 units, so the text counts 1
        // + 2 + 1 + 1 + 2 = 7.
        const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b\nxy");
        auto editor = editorWith(text);
        QCOMPARE(editor->characterCount(), 7);
        for (int position = 0; position <= editor->characterCount(); ++position) {
            const QCursorPositions p = editor->positionsOfCursor(editor->textCursor(position));
            QCOMPARE(p.startCharacter, p.endCharacter);
            QCOMPARE(p.startPoint, p.endPoint);
            // Positions 1 and 3 are the two sides of the emoji. Position 2 falls between its
            // surrogates and is left out of the round trip.
            if (position == 3 || position == 1)
                QCOMPARE(editor->textCursor(p.startPoint).position(), position);
        }
        // Columns count UTF-16 units as well: "a", the pair and "b" make 4, not 3.
        QCOMPARE(editor->positionsOfCursor(editor->textCursor(4)).startPoint, (QTextPoint {0, 4}));
        const QCursorPositions backward = editor->positionsOfCursor(editor->textCursor(6, 1));
        // The selection runs from 6 back to 1, but the result is sorted by position. Row 1 starts
        // at 5, so position 6 is row 1, column 1.
        QCOMPARE(backward, (QCursorPositions {1, {0, 1}, 6, {1, 1}}));
        // The count leaves out the final block separator; QTextDocument::characterCount() gives 1
        // for an empty document.
        QCOMPARE(editorWith()->characterCount(), 0);
        QCOMPARE(editorWith(QStringLiteral("ab\ncd"))->characterCount(), 5);
    }

    // A host's calls with values at the edges of their types: nothing crashes,
    // overflows or leaves the editor in a state its keys cannot work from.
    void hostCalls_atTheEdges_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");

        // Document "abc\ndef" (characterCount 7), the caret at 2.
        QTest::newRow("setTextCursor(null) keeps the caret") << "setTextCursor" << 0 << 0 << 2;
        QTest::newRow("positionsOfCursor(null) is empty") << "positionsOfCursor" << 0 << 0 << 0;
        // Row 1 starts at 4, and 4 + INT_MAX doesn't fit into an int. The result still has to be
        // the end of the document, 7.
        QTest::newRow("last row, column INT_MAX") << "textCursor" << 1 << INT_MAX << 7;
        QTest::newRow("row past the end, column INT_MAX") << "textCursor" << INT_MAX << INT_MAX << 7;
        // The row is clamped to the first one, but the column still runs on from there to the end.
        QTest::newRow("row INT_MIN, column INT_MAX") << "textCursor" << INT_MIN << INT_MAX << 7;
        // Large widths are cut to 256, while the next row shows that a negative width is stored as
        // given and corrected where it is used.
        QTest::newRow("tab width INT_MAX") << "setTabStopWidthSpaces" << 0 << INT_MAX << 256;
        QTest::newRow("tab width INT_MIN") << "setTabStopWidthSpaces" << 0 << INT_MIN << INT_MIN;
    }

    void hostCalls_atTheEdges()
    {
        QFETCH(QString, call);
        QFETCH(int, row);
        QFETCH(int, value);
        QFETCH(int, expected);
        auto editor = editorWith(QStringLiteral("abc\ndef"));
        editor->setTextCursor(editor->textCursor(2));

        if (call == u"setTextCursor") {
            // Also on a hidden editor; the caret stays usable.
            editor->setTextCursor(QTextCursor());
            QVERIFY(!editor->QPlainTextEdit::textCursor().isNull());
            QCOMPARE(editor->textCursor().position(), expected);
            // Typing shows that the caret still works: the X key enters a lower-case x at 2, which
            // turns "abc" into "abxc".
            QTest::keyClick(editor.get(), Qt::Key_X);
            QCOMPARE(editor->toPlainText(), QStringLiteral("abxc\ndef"));
        } else if (call == u"positionsOfCursor") {
            QCOMPARE(editor->positionsOfCursor(QTextCursor()), QCursorPositions {});
        } else if (call == u"textCursor") {
            QCOMPARE(editor->textCursor(QTextPoint {row, value}).position(), expected);
            // The same point as the end of a selection has to be clamped in the same way as it is
            // for a begin.
            QCOMPARE(editor->textCursor(0, QTextPoint {row, value}).position(), expected);
        } else {
            // Counts one announcement per call and checks that it carries the width as stored, so
            // 256 and not INT_MAX.
            QSignalSpy changed(editor.get(), &QScrivane::tabStopWidthSpacesChanged);
            editor->setTabStopWidthSpaces(value);
            QCOMPARE(editor->tabStopWidthSpaces(), expected);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.first().first().toInt(), expected);
            // A width below 1 indents by one column.
            const int columns = std::max(1, expected);
            // Below 1 there is no meaningful distance to compare, so INT_MIN is checked by typing
            // alone.
            if (expected > 0)
                QCOMPARE(editor->tabStopDistance(),
                         qreal(columns) * editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
            // Setting a font computes the tab distance again from the stored width, so an extreme
            // width passes through that path as well.
            editor->setFont(editor->font()); // the same distance again
            editor->setTextCursor(editor->textCursor(QTextPoint {1, 0}));
            // The caret is at the start of row 1, so Tab fills a whole step: 256 spaces for the
            // largest width, one for INT_MIN.
            QTest::keyClick(editor.get(), Qt::Key_Tab);
            QCOMPARE(editor->toPlainText(),
                     QStringLiteral("abc\n") + QString(columns, u' ') + QStringLiteral("def"));
            // One Backspace takes back the whole step, 256 spaces in the one case and a single one
            // in the other, because intelligent backspace is on by default.
            QTest::keyClick(editor.get(), Qt::Key_Backspace);
            QCOMPARE(editor->toPlainText(), QStringLiteral("abc\ndef"));
        }
    }

    void visibleBlocks_skipFoldsAndStartAboveTheView()
    {
        // Block 0 holds two layout lines, so scrolling one line leaves it half in view.
        QString text = QStringLiteral("a") + QChar(0x2028) + QStringLiteral("a");
        for (int i = 1; i < 30; ++i)
            text += QStringLiteral("\nline %1").arg(i);
        auto editor = editorWith(text);
        delete editor->_scrollDelegate.data();
        editor->setCenterOnScroll(false);
        editor->resize(300, 160);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QTextDocumentEx *document = editor->document();
        // Once folded, block 3 stays listed as the head of the region, blocks 4 and 6 are gone and
        // block 7 is listed again.
        document->setBlockUserData(3, QStringLiteral("fold"), QFoldRegionPtr::create(4));
        document->foldRegion(3);

        // QPlainTextEdit scrolls by layout lines, not by pixels or blocks. A value of 1 hides the
        // first line of block 0 and leaves the second, so the block starts above the viewport.
        editor->verticalScrollBar()->setValue(1);
        QCoreApplication::processEvents();
        const QList<QVisibleBlock> blocks = editor->visibleBlocks();
        QVERIFY(!blocks.isEmpty());
        QCOMPARE(blocks.first().block.blockNumber(), 0);
        // A negative top is expected here: the list starts with the block that reaches into the
        // view, not with the first one wholly inside it.
        QVERIFY(blocks.first().top < 0);
        QList<int> numbers;
        for (const QVisibleBlock &entry : blocks) {
            numbers << entry.block.blockNumber();
            QCOMPARE(entry.bottom - entry.top, editor->blockBoundingRect(entry.block).height());
        }
        QVERIFY(numbers.contains(3) && !numbers.contains(4) && !numbers.contains(6) && numbers.contains(7));
        for (qsizetype i = 1; i < blocks.size(); ++i)
            QVERIFY(blocks[i].top >= blocks[i - 1].bottom); // hidden blocks still take their height
        QCOMPARE(editor->visibleBlocksRange(), (std::pair {numbers.first(), numbers.last()}));
        QVERIFY(blocks.last().top <= editor->viewport()->height());

        // A block starting right at the viewport's bottom is listed.
        editor->verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        // Taken as an integer because it becomes the viewport's height. The next check makes sure
        // that nothing was cut off, or the later comparison would be off by a fraction.
        const int third = int(editor->visibleBlocks().at(2).top);
        QCOMPARE(qreal(third), editor->visibleBlocks().at(2).top);
        // Editor height minus viewport height is what the frame and margins take. Adding the
        // wanted viewport height gives the editor height that produces it.
        editor->resize(300, editor->height() - editor->viewport()->height() + third);
        QCoreApplication::processEvents();
        QCOMPARE(editor->viewport()->height(), third);
        QCOMPARE(editor->visibleBlocks().last().top, qreal(third));
        // A line only partly in view: a cursor on it is not in the visible area.
        editor->resize(300, editor->height() + 5);
        QCoreApplication::processEvents();
        const int cut = editor->visibleBlocks().last().block.blockNumber();
        QVERIFY(!editor->isCursorInVisibleArea(editor->textCursor(QTextPoint {cut, 0})));
        QVERIFY(editor->isCursorInVisibleArea(editor->textCursor(0)));
    }

    void setScheme_stylesTheEditor()
    {
        auto editor = editorWith();
        // Without a name from the host the editor uses its own address in decimal as object name.
        // The style sheet selects by that name, so the rule reaches this editor and no other.
        const QString identity = QString::number(reinterpret_cast<quintptr>(editor.get()));
        QCOMPARE(editor->objectName(), identity);
        QSignalSpy changed(editor.get(), &QScrivane::schemeChanged);
        editor->setScheme(Q_CODE_DARK);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(editor->objectName(), identity);
        // Qt style sheets write the namespace separator :: as two hyphens, hence
        // varnel--QScrivane.
        QCOMPARE(editor->styleSheet(),
                 QStringLiteral("varnel--QScrivane#%1 {background: %2; color: %3;}")
                     .arg(identity, Q_CODE_DARK.backgroundColor(), Q_CODE_DARK.normalColor()));
        // A name set by the host is kept, and the next setScheme() writes it into the selector in
        // place of the address.
        editor->setObjectName(QStringLiteral("editor"));
        const DerivedScheme derived(QCodeScheme::Colors {.backgroundColor = QStringLiteral("#ffffff"),
                                                         .normalColor = QStringLiteral("#000000")});
        editor->setScheme(derived);
        QCOMPARE(editor->styleSheet(),
                 QStringLiteral("varnel--QScrivane#editor {background: #ffffff; color: #000000;}"));
        QVERIFY(dynamic_cast<const DerivedScheme *>(&editor->scheme())); // kept whole
        QCOMPARE(editor->scheme(), derived);
    }

    void setDocument_refusesOtherDocuments()
    {
        auto editor = editorWith(QStringLiteral("one\ntwo"));
        QTextDocumentEx *before = editor->document();
        QTextDocument plain;
        // QPlainTextEdit needs this layout on its documents. With it in place the refusal must
        // come from the type of the document and not from its layout.
        plain.setDocumentLayout(new QPlainTextDocumentLayout(&plain));
        QVERIFY_THROWS_EXCEPTION(TypeError, editor->setDocument(&plain));
        QVERIFY_THROWS_EXCEPTION(TypeError, editor->setDocument(nullptr));
        QCOMPARE(editor->document(), before);

        // Position 5 is in row 1. The move makes the editor remember a caret line, which the
        // change of document then has to drop.
        editor->setTextCursor(editor->textCursor(5));
        QVERIFY(editor->_lastCaretBlock.isValid());
        QTextDocumentEx other;
        editor->setDocument(&other);
        QCOMPARE(editor->document(), &other);
        // Only the new document's caret line is remembered.
        QVERIFY(!editor->_lastCaretBlock.isValid() || editor->_lastCaretBlock.document() == &other);
        QVERIFY(!editor->isPerfTracing());
    }

    void qtInsertions_goThroughTheControl()
    {
        auto editor = editorWith(QStringLiteral("one two"));
        editor->resize(300, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QList<QTextEditChange> changes;
        // Collects the announced changes of the document, so the test sees both the resulting text
        // and how many steps were reported.
        connect(editor->document(), &QTextDocumentEx::textEditChanged, this,
                [&](const QTextEditChange &change) { changes.append(change); });

        // Qt's own paste (and middle-click) inserts through insertFromMimeData().
        QGuiApplication::clipboard()->setText(QStringLiteral("A\nB"));
        editor->setTextCursor(editor->textCursor(3));
        // The qualified call skips the editor's own paste and takes Qt's route.
        editor->QPlainTextEdit::paste();
        QCOMPARE(editor->toPlainText(), QStringLiteral("oneA\nB two"));
        QCOMPARE(changes.size(), 1);
        // Nothing was replaced, so start and old end are both 3. Three characters went in, so the
        // new end is 6, which is row 1, column 1, just after the B.
        QCOMPARE(changes.last(),
                 QTextEditChange(3, 3, 6, {0, 3}, {0, 3}, {1, 1}, QString(), QStringLiteral("A\nB")));

        // A drop from elsewhere too, at the drop point.
        QMimeData mime;
        mime.setText(QStringLiteral("X"));
        // cursorRect() uses viewport coordinates, the ones drop events to the viewport carry. The
        // caret stands elsewhere, so the X must land at the drop point to come first in the text.
        const QPoint at = editor->cursorRect(editor->textCursor(0)).center();
        // The three events follow the order of a real drag: enter, move, drop. They are sent
        // straight to the viewport and have no source widget, so they count as coming from
        // outside.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &drop);
        QCOMPARE(editor->toPlainText(), QStringLiteral("XoneA\nB two"));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().addedText, QStringLiteral("X"));

        // Nothing goes in on a read-only editor.
        editor->setReadOnly(true);
        editor->QPlainTextEdit::paste();
        QCOMPARE(changes.size(), 2);
    }

    void dragMove_insideTheEditorIsAnnouncedAndOneStep()
    {
        auto editor = editorWith(QStringLiteral("alpha beta gamma"));
        QList<QTextEditChange> changes;
        connect(editor->document(), &QTextDocumentEx::textEditChanged, this,
                [&](const QTextEditChange &change) { changes.append(change); });
        // "beta " dragged to the end.
        editor->_moveText(editor->textCursor(6, 11), editor->textCursor(16), QStringLiteral("beta "));
        QCOMPARE(editor->toPlainText(), QStringLiteral("alpha gammabeta "));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0],
                 QTextEditChange(6, 11, 6, {0, 6}, {0, 11}, {0, 6}, QStringLiteral("beta "), QString()));
        // Removing five characters shifts the target from 16 to 11, so the text goes in at 11 and
        // ends at 16. The first change is announced before the second, and the second uses the
        // positions after the removal.
        QCOMPARE(changes[1],
                 QTextEditChange(11, 11, 16, {0, 11}, {0, 11}, {0, 16}, QString(), QStringLiteral("beta ")));
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), 16);
        // A single undo brings back both the removal and the insertion.
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta gamma"));

        // Dropped onto itself: nothing changes.
        editor->_moveText(editor->textCursor(6, 11), editor->textCursor(8), QStringLiteral("beta "));
        // The target 8 lies inside the dragged range 6 to 11.
        QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta gamma"));
        // Still the two changes of the first move: neither the undo nor the refused drop has added
        // one.
        QCOMPARE(changes.size(), 2);
    }

    void caret_blinksAndFollowsMoves()
    {
        auto editor = editorWith(QString(QStringLiteral("line\n")).repeated(12));
        editor->resize(300, 300);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));

        // Paint regions of the viewport, as Qt delivers them.
        QRegion painted;
        // The filter collects the regions and returns false, so the viewport still gets its paint
        // events and draws as usual.
        struct Filter : QObject
        {
            QRegion *painted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    *painted += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } filter;
        filter.painted = &painted;
        editor->viewport()->installEventFilter(&filter);

        // Moves the caret to row 3 first and lets that be painted, then clears the region, so that
        // what follows belongs to the move from 3 to 8.
        editor->setTextCursor(editor->textCursor(QTextPoint {3, 2}));
        QCoreApplication::processEvents();
        painted = QRegion();
        editor->setTextCursor(editor->textCursor(QTextPoint {8, 1}));
        QCOMPARE(editor->_lastCaretBlock.blockNumber(), 8);
        QTRY_VERIFY_WITH_TIMEOUT(!painted.isEmpty(), testlimits::waitMs);
        // The band has to vanish from row 3 and appear in row 8, so both rows need repainting.
        // Intersecting with the viewport leaves out parts that can't be painted.
        for (int line : {3, 8}) {
            const QRect band
                = editor->_blockViewportRect(editor->document()->findBlockByNumber(line)).toRect();
            QVERIFY2(painted.contains(band.intersected(editor->viewport()->rect())),
                     qPrintable(QString::number(line)));
        }

        // A blink flips the flag and repaints the caret.
        QVERIFY(editor->_cursorVisible);
        painted = QRegion();
        // Called by hand rather than through the timer, so the flag can be checked right after one
        // known flip.
        editor->_blinkCursor();
        QVERIFY(!editor->_cursorVisible);
        QTRY_VERIFY_WITH_TIMEOUT(
            painted.contains(QPoint(editor->cursorRect().left(), editor->cursorRect().center().y())),
            testlimits::waitMs);
        QCOMPARE(editor->_cursorBlinkTimer->interval(), 500);
        editor->setTextCursor(editor->textCursor(QTextPoint {9, 0}));
        // A move brings the caret back at once, even if it was in the hidden half of a blink.
        QVERIFY(editor->_cursorVisible);
        editor->viewport()->removeEventFilter(&filter);
    }

    void painting_bandCaretAndBorders()
    {
        auto editor = editorWith(QStringLiteral("first\nsecond\nthird"));
        editor->resize(300, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        editor->setTextCursor(editor->textCursor(QTextPoint {1, 3}));
        const QColor band(Q_CODE_LIGHT.caretLineColor());
        const QColor caretColor(Q_CODE_LIGHT.normalColor());
        const QColor border(Q_CODE_LIGHT.borderColor());
        const QColor background(Q_CODE_LIGHT.backgroundColor());

        QImage image = grabViewport(editor.get());
        const QRect caret = editor->cursorRect();
        const int bandY = caret.center().y();
        // Five pixels from the right edge lies well past the text, so this pixel shows the band
        // and no letter.
        QCOMPARE(image.pixelColor(image.width() - 5, bandY), band); // past the text, full width
        QCOMPARE(image.pixelColor(caret.left(), bandY), caretColor);
        // The pixel beside the caret must already have another colour, which limits the caret to
        // the width in _cursorWidth.
        QCOMPARE(image.pixelColor(caret.left() + 1, caret.top()) == caretColor, false); // one pixel wide
        const int otherY
            = int(editor->_blockViewportRect(editor->document()->findBlockByNumber(0)).center().y());
        // Row 0 at the same distance from the edge shows that the band is limited to the caret's
        // row.
        QCOMPARE(image.pixelColor(image.width() - 5, otherY), background);
        QCOMPARE(image.pixelColor(0, otherY), background); // no panel, no border line

        // Set directly, without a blink or an update; the next grab paints with the new value.
        editor->_cursorVisible = false;
        image = grabViewport(editor.get());
        QCOMPARE(image.pixelColor(caret.left(), bandY) == caretColor, false);

        // A Left panel, even hidden, draws the left border line.
        editor->installExtension(codeExtensionProvider<SidePanel>());
        editor->extension<SidePanel>()->hide();
        image = grabViewport(editor.get());
        QCOMPARE(image.pixelColor(0, otherY), border);
        // The panel sits at the left, so the right edge gets no line.
        QCOMPARE(image.pixelColor(image.width() - 1, otherY), background);

        editor->setScheme(Q_CODE_DARK);
        image = grabViewport(editor.get());
        // The caret hasn't moved, so the same pixel now has to show the dark scheme's band.
        QCOMPARE(image.pixelColor(image.width() - 5, bandY), QColor(Q_CODE_DARK.caretLineColor()));
    }

    // An input method places its candidate list at the caret's rectangle: that is
    // the caret the editor paints, in the editor's own coordinates, and as valid a
    // rectangle as a QPlainTextEdit gives, while Qt draws no caret of its own.
    void inputMethod_caretRectangle_data()
    {
        QTest::addColumn<bool>("extensions"); // the default ones: line numbers at the left
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<int>("anchor"); // -1: no selection

        QTest::newRow("without extensions") << false << false << QString() << -1;
        QTest::newRow("beside the line numbers") << true << false << QString() << -1;
        QTest::newRow("highlighted") << true << true << QString() << -1;
        QTest::newRow("in a composition") << true << true << QStringLiteral("\u306b\u307b") << -1;
        QTest::newRow("with a selection") << true << false << QString() << 3;
    }

    void inputMethod_caretRectangle()
    {
        QFETCH(bool, extensions);
        QFETCH(bool, highlighted);
        QFETCH(QString, preedit);
        QFETCH(int, anchor);

        const QString text = QStringLiteral("def f(x):\n    return x + 1\n");
        QWidget window;
        // The short constructor brings the default extensions and with them a left margin; the
        // other gets none. Both editors belong to the window and are deleted by it.
        auto *editor = extensions ? new QScrivane(&window)
                                  : new QScrivane(nullptr, PLAIN_TEXT_FEATURES, none, &window);
        // A plain Qt editor with the same text serves as the measure for the size of the
        // rectangle.
        auto *plain = new QPlainTextEdit(&window);
        editor->setGeometry(30, 20, 300, 200);
        plain->setGeometry(340, 20, 300, 200);
        editor->setPlainText(text);
        plain->setPlainText(text);
        PythonGlossmark highlighter(Q_CODE_LIGHT);
        if (highlighted)
            highlighter.setDocument(editor->document());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, testlimits::waitMs));

        const int caret = int(text.indexOf(u'+'));
        // The plus sign is at 10 + 13 = 23: ten characters for the first line with its break, then
        // thirteen before the sign. With anchor 3 the selection therefore spans two rows.
        editor->setTextCursor(editor->textCursor(anchor < 0 ? caret : anchor, caret));
        QTextCursor plainCaret = plain->textCursor();
        plainCaret.setPosition(anchor < 0 ? caret : anchor);
        plainCaret.setPosition(caret, QTextCursor::KeepAnchor);
        plain->setTextCursor(plainCaret);
        if (!preedit.isEmpty()) {
            // The caret stands inside the composition, after its first character.
            const QList<QInputMethodEvent::Attribute> at {{QInputMethodEvent::Cursor, 1, 1}};
            // Both editors get the same composition, so their caret rectangles stay comparable.
            // The casts give the list a single element type.
            for (QWidget *each : {static_cast<QWidget *>(editor), static_cast<QWidget *>(plain)}) {
                QInputMethodEvent composing(preedit, at);
                QCoreApplication::sendEvent(each, &composing);
            }
        }

        const QRectF qts = plain->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        QVERIFY(qts.isValid());
        // One event asks for both rectangles, as an input method may do; the direct call further
        // down has to agree with it.
        QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
        QCoreApplication::sendEvent(editor, &query);
        const QRectF ours = query.value(Qt::ImCursorRectangle).toRectF();
        QVERIFY2(ours.isValid(), qPrintable(QDebug::toString(ours)));
        // The editor's Qt caret width is 0, so a rectangle taken from Qt unchanged would have no
        // width. It has to come out as wide as the plain editor's.
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(editor->inputMethodQuery(Qt::ImCursorRectangle).toRectF(), ours);
        // Where the caret is painted, moved out of the viewport.
        const auto painted = [editor](const QRect &rect) {
            // cursorRect() is relative to the viewport. Adding the viewport's position moves it
            // into the editor, which matters as soon as a margin such as the line numbers pushes
            // the viewport to the right.
            return QRect(rect.left(), rect.top(), editor->_cursorWidth, rect.height())
                .translated(editor->viewport()->pos());
        };
        QCOMPARE(ours.toRect(), painted(editor->cursorRect()));
        const QRectF anchorRect = query.value(Qt::ImAnchorRectangle).toRectF();
        QVERIFY(anchorRect.isValid());
        // Without a selection, anchor and caret are one place and the rectangles must match. With
        // one, the anchor's rectangle is computed the same way from position 3.
        if (anchor < 0)
            QCOMPARE(anchorRect, ours);
        else
            QCOMPARE(anchorRect.toRect(), painted(editor->cursorRect(editor->textCursor(anchor))));
        // The query must not leave a changed width behind, or Qt would start to draw a second
        // caret.
        QCOMPARE(editor->cursorWidth(), 0);

        // Qt's input method maps it into the window, where the window system takes it.
        editor->setFocus();
        // Focus may arrive later through the event loop, and the input method answers for the
        // object that has it.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusObject(), editor, testlimits::waitMs);
        QCOMPARE(QGuiApplication::inputMethod()->cursorRectangle(),
                 ours.translated(editor->mapTo(&window, QPoint())));
    }

    // A highlighter recolours rows between edits: a row in view repaints alone and
    // shows its new colours; a row out of view repaints nothing and leaves its
    // layout for a later paint.
    void painting_refitOutsideAnEdit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("inView");
        QTest::addColumn<bool>("folded"); // rows 5 to 114 hidden
        QTest::newRow("row in view") << 2 << true << false;
        QTest::newRow("row below the view") << 150 << false << false;
        // Rows 5 to 114 are hidden, so row 117 is the eighth row shown: 0 to 4, then 115, 116 and
        // 117. A test of block numbers against the height of the view would miss it.
        QTest::newRow("row in view below a fold") << 117 << true << true;
    }

    void painting_refitOutsideAnEdit()
    {
        QFETCH(int, row);
        QFETCH(bool, inView);
        QFETCH(bool, folded);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1 of the text").arg(i);
        auto editor = editorWith(lines.join(u'\n'));
        editor->resize(300, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QTextDocument *document = editor->document();
        if (folded) {
            for (QTextBlock b = document->findBlockByNumber(5); b.blockNumber() < 115; b = b.next())
                b.setVisible(false);
            const int from = document->findBlockByNumber(5).position();
            // setVisible() merely flags the blocks. Marking the range dirty makes the layout take
            // notice of them.
            document->markContentsDirty(from, document->findBlockByNumber(115).position() - from);
        }
        // Rendering once lays out the rows in view, so the spies installed next see the effect of
        // the recolouring alone.
        grabViewport(editor.get());
        const QTextBlock block = document->findBlockByNumber(row);
        // Two signals with different cost: update() asks for a region or the whole view,
        // updateBlock() for one row.
        QSignalSpy whole(document->documentLayout(), &QAbstractTextDocumentLayout::update);
        QSignalSpy oneRow(document->documentLayout(), &QAbstractTextDocumentLayout::updateBlock);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        // Formats set on the layout change the colours without editing the text, as a highlighter
        // does. length() counts the block separator, hence the minus one.
        block.layout()->setFormats({{0, block.length() - 1, red}});
        document->markContentsDirty(block.position(), block.length());
        QVERIFY(whole.isEmpty());
        QCOMPARE(oneRow.size(), inView ? 1 : 0);
        // Out of view, the row's text is not shaped again until it shows.
        QCOMPARE(block.layout()->lineCount() > 0, inView);
        if (inView) {
            const QImage image = grabViewport(editor.get());
            const QRect rect = editor->_blockViewportRect(block).toRect();
            bool reddish = false;
            for (int x = rect.left(); x < rect.right() && !reddish; ++x) {
                for (int y = rect.top(); y < rect.bottom() && !reddish; ++y) {
                    const QColor c = image.pixelColor(x, y);
                    // Antialiasing blends the red with the background, so the test looks for a
                    // mostly red pixel instead of the exact colour, and stops at the first one.
                    reddish = c.red() > 150 && c.green() < 100 && c.blue() < 100;
                }
            }
            QVERIFY(reddish);
        }
    }

    void settings_indentationMeasures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("ofBlock");

        QTest::newRow("four spaces") << "    word" << 4 << 4;
        QTest::newRow("three spaces") << "   word" << 4 << 3;
        // A tab runs to the next multiple of the width: from column 4 on to 8, and in the next row
        // from 3 to 4.
        QTest::newRow("four spaces, tab") << "    \tword" << 4 << 8;
        QTest::newRow("three spaces, tab") << "   \tword" << 4 << 4;
        // Step by step at width 4: space to 1, tab to 4, space to 5, tab to 8.
        QTest::newRow("mixed") << " \t \tx" << 4 << 8;
        QTest::newRow("empty") << "" << 4 << 0;
        QTest::newRow("six spaces only") << "      " << 4 << 6;
        // A no-break space doesn't count as a blank, so the measuring ends before the two ordinary
        // spaces.
        QTest::newRow("no-break space") << QString(QChar(0xA0)) + "  x" << 4 << 0;
        QTest::newRow("tab at width 8") << "\tx" << 8 << 8;
        QTest::newRow("three spaces, tab at 8") << "   \tx" << 8 << 8;
        QTest::newRow("tab at width 2") << "\tx" << 2 << 2;
        // A width below 1 has no tab stops to run to, so a tab counts as one column: two tabs give
        // 2, and in the next row a space and a tab give 2.
        QTest::newRow("tab at width 0 counts 1") << "\t\tx" << 0 << 2;
        QTest::newRow("tab at width -3 counts 1") << " \tx" << -3 << 2;
    }

    void settings_indentationMeasures()
    {
        QFETCH(QString, line);
        QFETCH(int, width);
        QFETCH(int, ofBlock);
        // The line under test is row 1, behind another one, so a mix-up of block number and
        // position would show.
        auto editor = editorWith(QStringLiteral("top\n") + line);
        editor->setTabStopWidthSpaces(width);
        QCOMPARE(editor->indentationOfBlock(1), ofBlock);
        // Any caret in or after the text measures the leading blanks.
        QCOMPARE(editor->indentationAtCursor(editor->textCursor(QTextPoint {1, int(line.size())})), ofBlock);
    }

    void settings_indentationAtCursorCountsBlanksBeforeIt()
    {
        auto editor = editorWith(QStringLiteral("    word"));
        QCOMPARE(editor->indentationAtCursor(editor->textCursor(3)), 3);
        QCOMPARE(editor->indentationAtCursor(editor->textCursor(4)), 4);
        // Position 6 is inside the word, and the result stays at the four blanks before it. At 3
        // the blanks behind the caret don't count.
        QCOMPARE(editor->indentationAtCursor(editor->textCursor(6)), 4);
        QPenpoint selection = editor->textCursor(2, 6);
        QCOMPARE(editor->indentationAtCursor(selection), 2); // the block start to the anchor
        // Measuring works on the cursor passed in without moving it, so a caller can go on using
        // its selection.
        QCOMPARE(selection.anchor(), 2);
    }

    void settings_indentation2Text_data()
    {
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("indentation");
        QTest::addColumn<QString>("text");

        QTest::newRow("spaces 10") << true << 4 << 10 << "          ";
        // 10 = 2 * 4 + 2, so two tabs and two spaces.
        QTest::newRow("tabs 10") << false << 4 << 10 << "\t\t  ";
        QTest::newRow("tabs 3") << false << 4 << 3 << "   ";
        QTest::newRow("spaces 0") << true << 4 << 0 << "";
        QTest::newRow("tabs 0") << false << 4 << 0 << "";
        QTest::newRow("spaces negative") << true << 4 << -3 << "";
        // Tabs and spaces differ below zero: -3 = -1 * 4 + 1 leaves one space and no tab, whereas
        // spaces alone give an empty string.
        QTest::newRow("tabs negative") << false << 4 << -3 << " ";
        QTest::newRow("tabs 5 at width 2") << false << 2 << 5 << "\t\t ";
        // Width 0 counts as 1 here as well, which gives one tab per column and keeps a zero out of
        // the division.
        QTest::newRow("tabs at width 0") << false << 0 << 3 << "\t\t\t";
    }

    void settings_indentation2Text()
    {
        QFETCH(bool, spaces);
        QFETCH(int, width);
        QFETCH(int, indentation);
        QFETCH(QString, text);
        auto editor = editorWith();
        editor->setUsingSpacesOverTab(spaces);
        editor->setTabStopWidthSpaces(width);
        QCOMPARE(editor->indentation2Text(indentation), text);
    }

    void settings_switchesAndTabStops()
    {
        auto editor = editorWith();
        QSignalSpy changed(editor.get(), &QScrivane::tabStopWidthSpacesChanged);
        editor->setTabStopWidthSpaces(4);
        editor->setTabStopWidthSpaces(4);
        // The signal comes with each call, even though the width was 4 already, so a listener
        // can't take it as a sign of a real change.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(editor->tabStopDistance(), 4.0 * editor->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        editor->setTabStopWidthSpaces(0);
        // Zero is stored and reported as given; the code that indents treats it as 1.
        QCOMPARE(editor->tabStopWidthSpaces(), 0);
        editor->setIntelligentBackspaceEnabled(false);
        editor->setAutoClosingEnabled(false);
        editor->setAutoSurroundingEnabled(false);
        editor->setUsingSpacesOverTab(false);
        QVERIFY(!editor->isIntelligentBackspaceEnabled() && !editor->isAutoClosingEnabled()
                && !editor->isAutoSurroundingEnabled() && !editor->isUsingSpacesOverTab());
    }

    void setFont_reachesExtensionsOnceInOrder()
    {
        QStringList log;
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES,
                         {logging<Ext<1, 'A'>>(&log), logging<Ext<5, 'B'>>(&log), logging<SidePanel>(&log)});
        QSignalSpy widthChanged(&editor, &QScrivane::tabStopWidthSpacesChanged);
        // Drops the lines written during construction, so that the counts below concern setFont()
        // alone.
        log.clear();
        QFont font(QStringLiteral("DejaVu Sans Mono"), 17);
        editor.setFont(font);
        // B comes first with its z order of 5, then A with 1. SidePanel takes part but logs
        // nothing for fonts.
        QCOMPARE(log, (QStringList {"B.setFont", "A.setFont"}));
        QCOMPARE(editor.extension(QStringLiteral("A"))->font().pointSize(), 17);
        QCOMPARE(editor.tabStopDistance(), 4.0 * QFontMetrics(font).horizontalAdvance(QLatin1Char(' ')));
        // A font changes the distance in pixels, not the width in columns, so there is nothing to
        // announce.
        QVERIFY(widthChanged.isEmpty());
        QCOMPARE(editor.viewportMargins().left(), 12); // laid out again

        // The same font again still runs the steps; a font from a style sheet too.
        log.clear();
        editor.setFont(font);
        QCOMPARE(log.size(), 2);
        log.clear();
        // Appended to the present sheet, because replacing it would lose the rule that setScheme()
        // wrote.
        editor.setStyleSheet(editor.styleSheet() + QStringLiteral(" varnel--QScrivane { font-size: 23px; }"));
        // The editor is never shown here, and Qt applies a widget's style sheet font when the
        // widget is polished.
        editor.ensurePolished();
        QVERIFY(log.contains(QStringLiteral("A.setFont")));
        QCOMPARE(editor.extension(QStringLiteral("A"))->font().pixelSize(), 23);
    }

    void extensions_takeTheEditorsFontWhenInstalled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        QTest::newRow("fold margin") << Pleatbar::A_NAME << "setFont";
        QTest::newRow("line numbers") << LineNumbersPanel::A_NAME << "setFont";
        QTest::newRow("timestamps") << Datemargin::A_NAME << "setFont";
        QTest::newRow("completion") << CompleterExtension::A_NAME << "setFont";
        QTest::newRow("fold margin, a style sheet's font") << Pleatbar::A_NAME << "styleSheet";
    }

    // An extension installed again once the font has changed (a preferences toggle)
    // starts with the editor's font, as it would in an editor given that font.
    void extensions_takeTheEditorsFontWhenInstalled()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        const QHash<QString, QCodeExtensionProvider> providers {
            {Pleatbar::A_NAME, codeExtensionProvider<Pleatbar>()},
            {LineNumbersPanel::A_NAME, codeExtensionProvider<LineNumbersPanel>()},
            {Datemargin::A_NAME, codeExtensionProvider<Datemargin>()},
            {CompleterExtension::A_NAME, codeExtensionProvider<CompleterExtension>()},
        };
        // The old extension is deleted in two steps, and sending the DeferredDelete events
        // finishes the second one. Otherwise it would still be a child of the editor during the
        // comparison.
        const auto reinstall = [&](QScrivane *editor) {
            editor->uninstallExtension(name);
            editor->installExtension(providers.value(name));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QFont font = QApplication::font();
        font.setPointSize(16);
        const auto setFont = [&](QScrivane *editor) {
            if (source == QLatin1String("styleSheet"))
                editor->setStyleSheet(editor->styleSheet()
                                      + QStringLiteral(" varnel--QScrivane { font-size: 16pt; }"));
            else
                editor->setFont(font);
        };

        // The live editor is shown first, then gets the font, then the extension again. The fresh
        // one gets extension and font before it is shown, and both must end alike.
        QWidget liveHolder;
        auto *live = new QScrivane(&liveHolder);
        fillForFonts(live);
        QVERIFY(showForFonts(liveHolder, live));
        setFont(live);
        reinstall(live);

        QWidget freshHolder;
        auto *fresh = new QScrivane(&freshHolder);
        fillForFonts(fresh);
        reinstall(fresh); // the same order of extensions
        setFont(fresh);
        QVERIFY(showForFonts(freshHolder, fresh));

        QCOMPARE(live->font().key(), fresh->font().key());
        // The font change and the reinstallation must leave the scroll position where
        // showForFonts() put it.
        QCOMPARE(live->verticalScrollBar()->value(), 20);
        QCOMPARE(fresh->verticalScrollBar()->value(), 20);
        QCOMPARE(live->textCursor().position(), fresh->textCursor().position());
        QCOMPARE(marginFigures(*live), marginFigures(*fresh));
        // The scroll bars shown while scrolling fade on a timer of their own, and the
        // caret blinks on another.
        QTRY_VERIFY_WITH_TIMEOUT(overlayBarsHidden(*live) && overlayBarsHidden(*fresh), testlimits::waitMs);
        // Forces both carets to the visible half of the blink right before the screenshots, so
        // that the images can be equal pixel by pixel.
        live->_cursorVisible = fresh->_cursorVisible = true;
        QCOMPARE(live->grab().toImage(), fresh->grab().toImage());
    }

    void font_fromParentOrApplication_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("fromApplication");
        QTest::addColumn<bool>("applicationSheet");
        QTest::addColumn<bool>("hostFontFirst");
        // Adds four rows per call, for the two sheet settings times the two host font settings.
        // With the calls below that makes 6 * 4 = 24 rows.
        const auto add = [](const char *when, bool fromApplication) {
            for (const bool applicationSheet : {false, true}) {
                for (const bool hostFontFirst : {false, true})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2 font, %3, %4")
                                       .arg(QLatin1String(when), fromApplication ? "application" : "parent",
                                            applicationSheet ? "application sheet" : "no sheet",
                                            hostFontFirst ? "host font first" : "no host font")))
                        << QString::fromLatin1(when) << fromApplication << applicationSheet << hostFontFirst;
            }
        };
        for (const bool fromApplication : {false, true}) {
            add("built under it", fromApplication);
            add("changed while shown", fromApplication);
        }
        // The parent the editor follows is the one it has.
        add("moved under it", false);
        add("changed after a move", false);
    }

    // A font from the parent or the application reaches the editor as it reaches a
    // QPlainTextEdit beside it under the same host code, a font the host gave first
    // keeping the attributes it set; the editor then shows its text, margins and
    // panels as a fresh editor given that font does, its extensions told once.
    void font_fromParentOrApplication()
    {
        QFETCH(QString, when);
        QFETCH(bool, fromApplication);
        QFETCH(bool, applicationSheet);
        QFETCH(bool, hostFontFirst);
        const QFont applicationFont = QApplication::font();
        const QString applicationSheetText = qApp->styleSheet();
        // The guard also runs when a failed check leaves the function early. cleanup() resets the
        // style sheet but not the application's font, so this test has to put it back itself.
        const auto restore = qScopeGuard([&] {
            qApp->setStyleSheet(applicationSheetText);
            QApplication::setFont(applicationFont);
        });
        if (applicationSheet)
            qApp->setStyleSheet(QLivrey(QFontMetrics(applicationFont), Palette::light()).toString());
        QFont changed = applicationFont;
        changed.setFamily(QStringLiteral("DejaVu Serif"));
        changed.setPointSize(16);
        QFont hostFont; // the family alone: the size still comes from above
        hostFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
        QStringList log;
        // The extension L joins the default ones just to count how often a font arrives.
        const QList<QCodeExtensionProvider> extensions
            = QList<QCodeExtensionProvider>(defaultCodeExtensions()) << logging<Ext<0, 'L'>>(&log);

        QWidget holder;
        const auto change = [&] {
            if (fromApplication)
                QApplication::setFont(changed);
            else
                holder.setFont(changed);
            // Delivers the posted events now, so the callers can compare fonts right after
            // change() returns.
            QCoreApplication::sendPostedEvents(); // Qt posts the application's font to the windows
        };
        // The names of the cases steer the test. "moved under it" and "changed after a move" both
        // contain "move", while those beginning with "changed" alter the font once the editor is
        // shown.
        const bool moved = when.contains(QLatin1String("move"));
        const bool whileShown = when.startsWith(QLatin1String("changed"));
        // In the other cases the font is changed before the editor exists or joins the holder, so
        // it arrives by inheritance and not as a change.
        if (!whileShown)
            change();
        QWidget elsewhere;
        QWidget *const builtIn = moved ? &elsewhere : &holder;
        auto *live = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, extensions, builtIn);
        auto *plain = new QPlainTextEdit(builtIn);
        // Built under another widget and then moved, so the editor has to take its font from the
        // holder and drop what it had from the first parent.
        if (moved) {
            live->setParent(&holder);
            plain->setParent(&holder);
        }
        fillForFonts(live);
        plain->setGeometry(440, 0, 420, 300);
        // The plain editor gets the same font at the same point, so Qt itself shows how the host's
        // family and the inherited size combine.
        if (hostFontFirst) {
            live->setFont(hostFont);
            plain->setFont(hostFont);
        }
        QVERIFY(showForFonts(holder, live, QSize(880, 320)));
        if (whileShown) {
            const QFont before = live->font();
            log.clear();
            change();
            // One setFont() for a real change, none if Qt didn't hand the new font on. Two would
            // mean that the editor reacted twice to one change.
            QCOMPARE(log.size(), live->font() == before ? 0 : 1);
        }
        // Font strings are compared as they contain the resolved attributes, not which of them
        // were set and which inherited.
        QCOMPARE(live->font().toString(), plain->font().toString());
        QCOMPARE(live->document()->defaultFont().toString(), plain->document()->defaultFont().toString());

        QWidget freshHolder;
        auto *fresh = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, extensions, &freshHolder);
        fillForFonts(fresh);
        // Given the font Qt's own editor ended with: under an application sheet Qt
        // hands a change made while shown to none of its widgets.
        QFont arrived = plain->font();
        arrived.setResolveMask(QFont::AllPropertiesResolved); // every attribute given, none inherited
        fresh->setFont(arrived);
        QVERIFY(showForFonts(freshHolder, fresh));
        QCOMPARE(live->font().toString(), fresh->font().toString());
        QCOMPARE(live->document()->defaultFont().toString(), fresh->document()->defaultFont().toString());
        QCOMPARE(live->textCursor().position(), fresh->textCursor().position());
        QCOMPARE(live->verticalScrollBar()->value(), fresh->verticalScrollBar()->value());
        // The widgets inside the extensions keep the font they were built with, in
        // a fresh editor too: one built after the application's font changed has
        // them in that font.
        QCOMPARE(marginFigures(*live, false), marginFigures(*fresh, false));
        QTRY_VERIFY_WITH_TIMEOUT(overlayBarsHidden(*live) && overlayBarsHidden(*fresh), testlimits::waitMs);
        live->_cursorVisible = fresh->_cursorVisible = true;
        QCOMPARE(live->grab().toImage(), fresh->grab().toImage());
    }

    void passThroughs_needTheirExtensions()
    {
        auto editor = editorWith();
        // Without the extension behind it this call has nothing to return and throws, while the
        // list of decoration types is merely empty.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->hoverPopover());
        QVERIFY(editor->decorationTypes().isEmpty());
        editor->setPerfTracing(false); // already off: nothing happens
        editor->setScrollEdges(Qt::LeftEdge, Qt::BottomEdge);
        QCOMPARE(editor->_scrollDelegate->verticalEdge(), Qt::LeftEdge);
        // A vertical bar can't lie at the top, so the edge is refused before the delegate is
        // replaced.
        QVERIFY_THROWS_EXCEPTION(ValueError, editor->setScrollEdges(Qt::TopEdge));
        QCOMPARE(editor->_scrollDelegate->verticalEdge(), Qt::LeftEdge); // a refused edge changes nothing
        // The second delegate is in place by now, and this lets the first one's deferred deletion
        // run before the policy is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(editor->verticalScrollBarPolicy(),
                 Qt::ScrollBarAlwaysOff); // the old delegate's end keeps it hidden
    }

    void scrollEdges_replacedDelegateOutlivedByNothing()
    {
        // Deleted before the replaced delegate's deferred deletion runs.
        QWidget window;
        auto *editor = new QScrivane(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));
        editor->setScrollEdges(Qt::LeftEdge, Qt::BottomEdge);
        // The replaced delegate still waits for its deletion here and loses its editor first. The
        // test passes if the event sent next finds nothing that has already been deleted.
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void readOnly_propertyReachesTheSetter()
    {
        auto editor = editorWith();
        QSignalSpy changed(editor.get(), &QScrivane::readOnlyChanged);
        editor->setReadOnly(true);
        editor->setReadOnly(true);
        // setProperty() goes through the property system and returns true for a declared property.
        // The third signal shows that it calls the editor's own setter, which hides the one of
        // QPlainTextEdit.
        QVERIFY(editor->setProperty("readOnly", false));
        // Three calls, three signals: the second one repeats the value and is announced all the
        // same.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last().first().toBool(), false);
        QVERIFY(editor->setProperty("plainText", QStringLiteral("via property")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("via property"));
    }

    void setPlainText_oneAnnouncementAndNoHistory()
    {
        auto editor = editorWith(QStringLiteral("ab\ncd"));
        QList<QTextEditChange> changes;
        connect(editor->document(), &QTextDocumentEx::textEditChanged, this,
                [&](const QTextEditChange &change) { changes.append(change); });
        // Mixes a CR LF pair with a lone CR. Both become a single line feed, in the document and
        // in the announced text, so six characters turn into five.
        const QString text = QStringLiteral("a\r\nb\rc");
        editor->setPlainText(text);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first(),
                 QTextEditChange(0, 5, 5, {0, 0}, {1, 2}, {2, 1}, QStringLiteral("ab\ncd"),
                                 QStringLiteral("a\nb\nc")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("a\nb\nc"));
        QCOMPARE(editor->document()->blockCount(), 3);
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), 0);
        // Replacing the whole text starts a new history, so the old text can't be brought back by
        // an undo.
        QVERIFY(!editor->document()->isUndoAvailable());
        QVERIFY(!editor->_undoAction->isEnabled());

        editor->setReadOnly(true);
        // Read-only stops the user's input, not the host: setPlainText() still replaces the text
        // and announces it once more.
        editor->setPlainText(QString());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last(),
                 QTextEditChange(0, 5, 0, {0, 0}, {2, 1}, {0, 0}, QStringLiteral("a\nb\nc"), QString()));
    }
};

// Creates the application object before the tests run, which widgets need.
QTEST_MAIN(TestScrivane)
#include "tst_scrivane.moc"
