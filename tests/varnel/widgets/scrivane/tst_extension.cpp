/*
 * Checks the editor's extension and panel base classes through small subclasses whose A_ constants
 * are read back through virtual accessors. The tests build these on a plain-text editor, some
 * directly and some through a provider, then look at attributes, event hooks, fonts, repaint
 * requests and mouse transparency. The last tests delete the editor while an extension or panel
 * still refers to it. Panels are children of the editor and go with it, whereas a plain extension
 * has no parent and lives on its own. Counters and recorded values in the helper classes carry
 * what happened inside an override back to the test.
 */
#include "restingpointer.h"
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

class PlainExtension : public QCodeExtension
{
public:
    using QCodeExtension::QCodeExtension;
};

class NamedExtension : public QCodeExtension
{
    VARNEL_CODE_EXTENSION
public:
    static inline const QString A_NAME = QStringLiteral("named");
    static constexpr int A_Z_ORDER = 301;
    using QCodeExtension::QCodeExtension;

    void setFont(const QFont &font) override
    {
        // Kept apart from the base's own copy, so a test can tell that the override ran and,
        // separately, that the base was reached.
        seenFont = font;
        QCodeExtension::setFont(font);
    }
    QFont seenFont;
};

class FloatPanel : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("float");
    static constexpr Area A_AREA = Area::Float;
    using QCodePanel::QCodePanel;
};

// Counts its paint events, to see which repaint requests reach it.
class PaintCountingPanel : public QCodePanel
{
public:
    using QCodePanel::QCodePanel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// The area is a compile-time constant, so each area needs a class of its own. The counter sits in
// the non-template base, which lets panels of different areas share one list.
template<QCodePanel::Area Where> class CountingPanel : public PaintCountingPanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("counting");
    static constexpr Area A_AREA = Where;
    using PaintCountingPanel::PaintCountingPanel;
};

// Sets its own attributes but forgot the macro: its accessors report the base's.
class ForgetfulExtension : public QCodeExtension
{
public:
    static inline const QString A_NAME = QStringLiteral("forgetful");
    using QCodeExtension::QCodeExtension;
};

class ForgetfulPanel : public QCodePanel
{
public:
    static constexpr Area A_AREA = Area::Right;
    using QCodePanel::QCodePanel;
};

// Has the macro, so its own name reaches the accessors. It is the parent of two classes without
// the macro, one of which is refused and one accepted.
class ForgetfulSubclass : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("parent");
    using QCodePanel::QCodePanel;
};

// The accessors inherited from the parent know nothing of this constant: 12 would never reach
// zOrder(), so the compile-time check must refuse the class.
class ForgetfulGrandchild : public ForgetfulSubclass
{
public:
    static constexpr int A_Z_ORDER = 12;
    using ForgetfulSubclass::ForgetfulSubclass;
};

// Needs no macro, because it declares no attribute that could differ from what the inherited
// accessors report.
class InheritingChild : public ForgetfulSubclass
{
public:
    using ForgetfulSubclass::ForgetfulSubclass;
};

class SidePanel : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("side");
    static constexpr Area A_AREA = Area::Right;
    static constexpr int A_AREA_GRAVITY = 5;
    static constexpr bool A_SCROLLABLE = true;
    using QCodePanel::QCodePanel;
};

// Reads its editor when painted, as the real panels do, and counts the paints that
// came while the editor was no longer one (Qt's own cast asks the object itself).
class WatchfulPanel : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("watchful");
    static constexpr Area A_AREA = Area::Float;

    // The count belongs to the caller, since the panel is deleted with its editor and the test
    // reads the count after that.
    WatchfulPanel(QScrivane *editor, int *paintsWithoutEditor)
        : QCodePanel(editor)
        , _paintsWithoutEditor(paintsWithoutEditor)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Once the destructor of QScrivane has run, the parent pointer is still set but the
        // object's meta-object is that of a base class, so the cast gives null.
        if (!qobject_cast<const QScrivane *>(parentWidget()))
            ++*_paintsWithoutEditor;
        if (const QScrivane *editor = this->editor())
            QPainter(this).fillRect(rect(), editor->palette().base());
    }

private:
    int *_paintsWithoutEditor;
};

class LeftMargin : public QCodePanel
{
    VARNEL_CODE_PANEL
public:
    static inline const QString A_NAME = QStringLiteral("left");
    static constexpr Area A_AREA = Area::Left;
    using QCodePanel::QCodePanel;
    // A width of 20 gives the margin an area in which the test can rest the pointer.
    QSize sizeHint() const override { return {20, 0}; }
};

// Repaints at once when the pointer enters, as the diff viewer's fold margin does.
class RepaintOnEnter : public QWidget
{
protected:
    // repaint() paints before it returns. With update() the paint would wait for the event loop,
    // by which time a deletion in progress would be over.
    void enterEvent(QEnterEvent *) override { repaint(); }
};

} // namespace

class TestExtension : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    void attributes_baseValuesAndOverrides()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        PlainExtension plain(&editor);
        QCOMPARE(plain.extensionName(), QString());
        QCOMPARE(plain.zOrder(), 0);
        QCOMPARE(plain.editor(), &editor);
        // A plain extension is not a child of the editor, so it can live on the stack. It is
        // declared after the editor and so destroyed before it.
        QVERIFY(!plain.parentWidget());

        NamedExtension named(&editor);
        // Read through the base type, the values can come only from virtual overrides, not from
        // the constants of the subclass.
        QCodeExtension &base = named;
        QCOMPARE(base.extensionName(), QStringLiteral("named"));
        QCOMPARE(base.zOrder(), 301);

        // Made with new because the editor becomes the panel's parent and deletes it.
        auto *side = new SidePanel(&editor);
        QCodePanel &panel = *side;
        QCOMPARE(panel.parentWidget(), &editor);
        QCOMPARE(panel.area(), QCodePanel::Area::Right);
        QCOMPARE(panel.areaGravity(), 5);
        QVERIFY(panel.isScrollable());
        QCOMPARE(panel.zOrder(), 0);

        auto *floating = new FloatPanel(&editor);
        QCOMPARE(floating->areaGravity(), 0);
        QVERIFY(!floating->isScrollable());
    }

    void attributes_withoutTheMacroAreRefusedAtCompileTime()
    {
        // The assertions are checked when the test is compiled; a wrong answer stops the build. At
        // run time just the provider below is exercised.
        static_assert(codeExtensionAttributesReachAccessors<PlainExtension>());
        static_assert(codeExtensionAttributesReachAccessors<NamedExtension>());
        static_assert(codeExtensionAttributesReachAccessors<SidePanel>());
        static_assert(codeExtensionAttributesReachAccessors<InheritingChild>());
        static_assert(!codeExtensionAttributesReachAccessors<ForgetfulExtension>());
        static_assert(!codeExtensionAttributesReachAccessors<ForgetfulPanel>());
        static_assert(!codeExtensionAttributesReachAccessors<ForgetfulGrandchild>());
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        // The provider hands back an extension without a parent, so the test must own it. Declared
        // after the editor, it is destroyed first.
        std::unique_ptr<QCodeExtension> made(codeExtensionProvider<NamedExtension>()(&editor));
        QCOMPARE(made->extensionName(), QStringLiteral("named"));
    }

    void hooks_baseResultsAreFalse()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        PlainExtension extension(&editor);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QMouseEvent mouse(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QEvent event(QEvent::FocusIn);
        QVERIFY(!extension.editorEvent(&event));
        QVERIFY(!extension.editorMouseMoveEvent(&mouse));
        QVERIFY(!extension.editorMousePressEvent(&mouse));
        QVERIFY(!extension.beforeEditorKeyPressEvent(&key));
        // These three hooks return nothing to compare; the calls show that the base versions can
        // be run without an override.
        extension.afterEditorKeyPressEvent(&key);
        extension.activate();
        extension.deactivate();
    }

    void setFont_reachesTheOverrideThroughTheBase()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        NamedExtension named(&editor);
        QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
        // Called through the base type, so the override is reached only if setFont() is virtual.
        static_cast<QCodeExtension &>(named).setFont(font);
        QCOMPARE(named.seenFont.pointSize(), 13);
        QCOMPARE(named.font().pointSize(), 13);
    }

    void floatPanels_letMouseEventsThrough()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        editor.resize(300, 200);
        auto *floating = new FloatPanel(&editor);
        auto *side = new SidePanel(&editor);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        floating->setGeometry(editor.viewport()->geometry());
        // childAt() also skips hidden widgets, so the panel must be shown for the check below to
        // prove anything.
        floating->show();
        // Four pixels in the corner keep this panel, which does take mouse events, away from the
        // centre point tested below.
        side->setGeometry(0, 0, 4, 4);
        QVERIFY(floating->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!side->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QPoint inside = floating->geometry().center();
        QCOMPARE(editor.childAt(inside), editor.viewport());
    }

    void update_repaintsEveryArea()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        editor.resize(300, 300);
        auto *top = new CountingPanel<QCodePanel::Area::Top>(&editor);
        auto *left = new CountingPanel<QCodePanel::Area::Left>(&editor);
        auto *bottom = new CountingPanel<QCodePanel::Area::Bottom>(&editor);
        // The three panels tile the 300 by 300 editor without overlap: rows 0 to 29, 30 to 269 and
        // 270 to 299.
        top->setGeometry(0, 0, 300, 30);
        left->setGeometry(0, 30, 30, 240);
        bottom->setGeometry(0, 270, 300, 30);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        // Each panel has had its first paint before the counting starts.
        const QList<PaintCountingPanel *> panels {top, left, bottom};
        for (PaintCountingPanel *panel : panels)
            QTRY_VERIFY_WITH_TIMEOUT(panel->paints > 0, testlimits::waitMs);

        // A request for viewport rows 100 to 120 lies outside the top and bottom
        // panels' own rectangles: they still repaint.
        for (PaintCountingPanel *panel : panels) {
            panel->paints = 0;
            panel->update(QRect(0, 100, 200, 20), 0);
            // The message is the number of the area, which tells which panel of the loop failed to
            // repaint.
            QTRY_VERIFY2_WITH_TIMEOUT(panel->paints > 0, qPrintable(QString::number(int(panel->area()))),
                                      testlimits::waitMs);
        }
    }

    void constructor_refusesNullEditor()
    {
        QVERIFY_THROWS_EXCEPTION(TypeError, PlainExtension extension(nullptr));
        QVERIFY_THROWS_EXCEPTION(TypeError, SidePanel panel(nullptr));
    }

    void update_bothForms()
    {
        QScrivane editor(nullptr, PLAIN_TEXT_FEATURES, {});
        SidePanel *panel = new SidePanel(&editor);
        // Nothing is compared for these four calls: both forms must compile and return, also
        // without a rectangle, with an empty one and with a negative second argument.
        panel->update();
        panel->update(QRect(0, 10, 50, 20), 0);
        panel->update(std::nullopt, 12);
        panel->update(QRect(), -3);
        // Attached after the updates, so the one signal counted is the one emitted by hand.
        QSignalSpy spy(panel, &QCodePanel::sizeHintChanged);
        Q_EMIT panel->sizeHintChanged();
        QCOMPARE(spy.size(), 1);
    }

    // The pointer last moved over a margin of the editor, then the layout put a
    // sibling there with no move. Deleting the editor deletes that margin after the
    // viewport, Qt tells the sibling that the pointer entered it, and the sibling's
    // repaint at once paints the editor's region that the viewport left, with the
    // panels over it.
    void destruction_noPanelPaintsTheEditorHalfGone()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *sibling = new RepaintOnEnter;
        sibling->setFixedWidth(10);
        auto *editor = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, {});
        // First in the row, the sibling is left of the editor: widening it later moves the
        // editor's margin away from under the pointer.
        row->addWidget(sibling);
        row->addWidget(editor);
        editor->installExtension(codeExtensionProvider<LeftMargin>());
        int paintsWithoutEditor = 0;
        // The extra constructor argument is why this panel comes from a lambda.
        editor->installExtension(
            [&](QScrivane *e) -> QCodeExtension * { return new WatchfulPanel(e, &paintsWithoutEditor); });
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, testlimits::waitMs));

        QWidget *margin = editor->extension(LeftMargin::A_NAME);
        // Makes the margin the last widget Qt saw the pointer in. The pointer stays there while
        // the layout changes.
        QTest::mouseMove(margin, margin->rect().center());
        // Growing from 10 to 200 pixels covers the place where the 20-pixel margin was.
        sibling->setFixedWidth(200);
        QApplication::processEvents();
        // Confirms the setup: if the pointer were not over the sibling, the deletion could pass
        // without causing the repaint under test.
        QCOMPARE(QApplication::widgetAt(QCursor::pos()), sibling);
        // The enter event and the repaint happen inside this call, so the count is final when it
        // returns.
        delete editor;
        QCOMPARE(paintsWithoutEditor, 0);
    }

    void editor_isNotDangling()
    {
        auto *editor = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, {});
        // Having no parent, the extension outlives the editor; its editor() must then give null,
        // not the old address.
        PlainExtension extension(editor);
        delete editor;
        QVERIFY(!extension.editor());
    }
};

QTEST_MAIN(TestExtension)
#include "tst_extension.moc"
