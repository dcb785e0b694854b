/*
 * Checks a menu that keeps its entries as rows of a list widget: where sections and actions land,
 * how rows are sized, prepared and painted, and what remains after a clear or a deletion. Menu
 * exposes the protected parts, so tests can run _prepareMenu without showing anything and compare
 * the action map with the rows. Most expectations are computed independently, by walking the rows
 * or adding up widths, and then compared with the menu's answer. Delegates are also painted
 * straight into images, whose pixels are examined. Theme and style sheet are process-wide and are
 * reset after each test.
 */
#include "themeswitch.h"

#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"

#include <QHash>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace varnel;
using Action = varnel::QAction;

namespace {

// Opens the menu's internals to the tests, as a derived menu would use them.
class Menu : public QOrbilist
{
public:
    using QOrbilist::_actionItems;
    using QOrbilist::_adjustItemText;
    using QOrbilist::_isSubMenu;
    using QOrbilist::_itemHeight;
    using QOrbilist::_lastHoverItem;
    using QOrbilist::_lastHoverSubMenuItem;
    using QOrbilist::_menuItem;
    using QOrbilist::_parentMenu;
    using QOrbilist::_prepareMenu;
    using QOrbilist::_separatorIndexInView;
    using QOrbilist::_view;
    using QOrbilist::QOrbilist;
};

// "S:name" for a separator row, the text for any other row; hidden rows in brackets.
QStringList rowTexts(const Menu &menu, bool markHidden = false)
{
    // The prefix is added before the brackets, so a hidden separator named b reads "[S:b]" and a
    // hidden action i reads "[i]".
    QStringList texts;
    for (int i = 0; i < menu._view->count(); ++i) {
        const QListWidgetItem *row = menu._view->item(i);
        QString text = isMenuItemType(row->data(MenuItemRole::Type), MenuItemType::Separator)
            ? QStringLiteral("S:") + row->text()
            : row->text();
        if (markHidden && row->isHidden())
            text = QLatin1Char('[') + text + QLatin1Char(']');
        texts.append(text);
    }
    return texts;
}

// What a walk over the rows finds, as the menu once did itself: the separator rows'
// names in row order, the first row of each name, and where an action added to a
// section goes (the first separator row below the section's start, or the end).
bool isSeparatorRow(const QListWidgetItem *row)
{
    return isMenuItemType(row->data(MenuItemRole::Type), MenuItemType::Separator);
}

QStringList walkedSections(const Menu &menu)
{
    QStringList names;
    for (int i = 0; i < menu._view->count(); ++i) {
        if (isSeparatorRow(menu._view->item(i)))
            names.append(menu._view->item(i)->text());
    }
    return names;
}

// The first match wins when several separators share a name, and -1 means there is none. The
// menu's own lookup has to agree on both points.
int walkedSeparatorRow(const Menu &menu, const QString &name)
{
    for (int i = 0; i < menu._view->count(); ++i) {
        if (isSeparatorRow(menu._view->item(i)) && menu._view->item(i)->text() == name)
            return i;
    }
    return -1;
}

// The search starts one row below the section's start, so for the default section a separator in
// row 0 does not count. With rows S:a, x, S:b both the default section and "a" give 2, and "b"
// gives 3. The section must exist, since -1 from the lookup would start the search at row 0.
int walkedInsertionRow(const Menu &menu, const QString &section)
{
    const int start = section == DEFAULT_SECTION ? 0 : walkedSeparatorRow(menu, section);
    for (int i = start + 1; i < menu._view->count(); ++i) {
        if (isSeparatorRow(menu._view->item(i)))
            return i;
    }
    return menu._view->count();
}

// Null for a row without an action. Callers compare the result as an address only, which is why it
// can also be matched against an object that has been deleted.
const QObject *rowKey(const QListWidgetItem *row)
{
    return row->data(MenuItemRole::Action).value<QObject *>();
}

// Turns the outcome into text so that a mismatch is readable in the test log: the message of an E,
// the prefix "wrong kind: " for another standard exception, or "no failure". Handlers are tried in
// order, so the one for E has to come first.
template<typename E> QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("wrong kind: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Columns (x range) where a pixel differs from white, within rows y0..y1.
QPair<int, int> inkColumns(const QImage &image, int y0, int y1, const std::function<bool(QColor)> &isInk)
{
    // Both ends stay -1 when no pixel satisfies isInk, and tests use that to state that nothing
    // was painted. One matching pixel is enough for a column, and row y1 is included. What counts
    // as ink is up to the predicate, so the same helper can look for one colour among others.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (isInk(image.pixelColor(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A width a row of `text` should have now: margins, icon, text, the widest
// shortcut of every key (measured in the menu's font, the text in the list's) and
// the check column.
int expectedRowWidth(const Menu &menu, const QString &text)
{
    // All keys count towards the widest shortcut, also those of invisible or disabled actions. If
    // the widest measures 80, every row gets 2 * Q_SPACING_LARGE + 80 more, even a row without a
    // shortcut; with no shortcuts at all the column and its spacing vanish.
    int longest = 0;
    for (const auto &entry : menu._actionItems) {
        const QString shortcut = entry.first->shortcut().toString(QKeySequence::NativeText);
        longest = std::max(longest, shortcut.isEmpty() ? 0 : menu.fontMetrics().horizontalAdvance(shortcut));
    }
    const MenuActionListWidget *view = menu._view;
    const int icon = view->iconSize().width();
    const int textWidth = text.isEmpty() ? 0 : view->fontMetrics().horizontalAdvance(text);
    const int shortcutColumn = longest > 0 ? 2 * Q_SPACING_LARGE + longest : 0;
    // The check column depends on the view's "checkable" property and not on the row's own action,
    // so it is added to all rows or to none.
    const int checkColumn = view->property("checkable").toBool() ? icon + Q_SPACING_SMALL : 0;
    return 2 * Q_MARGIN_LARGE + icon + Q_SPACING_LARGE + textWidth + shortcutColumn + checkColumn;
}

// A command menu: shortcuts of different lengths, one row without, two sections, a
// checkable action and a sub-menu.
struct CommandMenu
{
    // The members below are already built when this body runs. The rows come out as S:file, Open,
    // Export as, Plain, S:view, Word wrap, Recent files. Destruction goes the other way round: the
    // translator leaves the application first, then the sub-menu and the menu go, and the owner
    // deletes the actions last.
    CommandMenu()
    {
        open->setShortcut(QKeySequence("Ctrl+O"));
        exportAs->setShortcut(QKeySequence("Ctrl+Alt+Shift+F11"));
        wrap->setShortcut(QKeySequence("Alt+Z"));
        wrap->setCheckable(true);
        menu.addSections({"file", "view"});
        menu.addActions({open, exportAs, plain}, "file");
        menu.addAction(wrap, "view");
        menu.addMenu(&recent, "view");
    }

    QObject owner;
    Menu menu;
    Menu recent {"Recent files"};
    Action *open = new Action("Open", &owner);
    Action *exportAs = new Action("Export as", &owner);
    Action *plain = new Action("Plain", &owner);
    Action *wrap = new Action("Word wrap", &owner);
    std::unique_ptr<QTranslator> translator;
};

// Another language, in which the Ctrl key has a longer name.
class LongKeyNames : public QTranslator
{
public:
    // QCoreApplication sends no language change event for a translator that calls itself empty,
    // and this one has no loaded file to be non-empty by.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only the name of the Ctrl key is replaced. The null string returned for anything else
        // tells Qt that there is no translation here, so other texts stay as they were.
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Ctrl") == 0)
            return QStringLiteral("Steuerungstaste");
        return QString();
    }
};

} // namespace

class TestOrbilist : public QObject
{
    Q_OBJECT

private:
    // Fills in by hand what a view would give its delegate, because these tests call paint()
    // directly on lists that are not shown. The rectangle is the caller's, so a row can be placed
    // anywhere in the image; callers add or remove state flags afterwards.
    QStyleOptionViewItem optionFor(MenuActionListWidget &list, const QRect &rect)
    {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.widget = &list;
        option.rect = rect;
        option.font = list.font();
        option.fontMetrics = QFontMetrics(list.font());
        option.decorationSize = list.iconSize();
        option.state |= QStyle::State_Enabled;
        return option;
    }

private Q_SLOTS:
    void cleanup();
    void sectionLayout_data();
    void sectionLayout();
    void misuseChecks();
    void refusedOperations();
    void subMenuRow();
    void preparationFromPredicates();
    void preparationKeepsSignalBlocking();
    void separatorVisibility_data();
    void separatorVisibility();
    void qtActionListFollowsRows();
    void checkIndicators();
    void rowWidth();
    void rowLookAfterChange_data();
    void rowLookAfterChange();
    void listSizing_data();
    void listSizing();
    void listKeepsMinimum();
    void setItemHeight();
    void clearLeavesNoDanglingRows();
    void deletedActionLeavesMenu();
    void sectionsFollowEveryChange_data();
    void sectionsFollowEveryChange();
    void showingAgainMakesNoNewIcons();
    void glyphsTakeTheRowsColours_data();
    void glyphsTakeTheRowsColours();
    void paintSeparator();
    void paintShortcut();
    void paintCheckMark();
    void themeSwitchWhileShown_data();
    void themeSwitchWhileShown();
    void paintKeepsPainterState();
    void boxMargins();
};

void TestOrbilist::cleanup()
{
    qApp->setStyleSheet(QString());
    QTheme::instance()->setDark(false);
}

void TestOrbilist::sectionLayout_data()
{
    // The scenario number selects the branch in sectionLayout that builds the menu, and "expected"
    // lists its rows in the notation of rowTexts.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("scenario");

    QTest::newRow("default section in call order") << QStringList {"a", "b"} << 0;
    QTest::newRow("batches in three sections")
        << QStringList {"S:undo-redo", "u1", "u2", "S:cut-paste-copy", "c1", "c2", "c3", "S:select", "s1"}
        << 1;
    // x names no section. Row 0 is the separator of undo-redo and is skipped, the next separator
    // is in row 3, and x is put in front of it, below u1 and u2.
    QTest::newRow("default section joins the first named one")
        << QStringList {"S:undo-redo", "u1", "u2", "x",        "S:cut-paste-copy",
                        "c1",          "c2", "c3", "S:select", "s1"}
        << 2;
    QTest::newRow("insertSection in front of its neighbour") << QStringList {"S:a", "S:b", "b1"} << 3;
    // n is inserted before u1 with the section "select" named. The section only has to exist; the
    // position comes from u1, so n lands in row 1.
    QTest::newRow("insertAction goes in front of before, whatever section")
        << QStringList {"S:undo-redo", "n",  "u1", "u2",       "S:cut-paste-copy",
                        "c1",          "c2", "c3", "S:select", "s1"}
        << 4;
    // The rows are first d1, S:one, S:two. o1 goes in front of S:two, t1 to the end, and d2 in
    // front of S:one, as that is the first separator after row 0.
    QTest::newRow("mixed separators and default rows")
        << QStringList {"d1", "d2", "S:one", "o1", "S:two", "t1"} << 5;
}

void TestOrbilist::sectionLayout()
{
    QFETCH(QStringList, expected);
    QFETCH(int, scenario);

    QObject owner;
    Menu menu;
    // The owner is declared before the menu and therefore outlives it, so no action is deleted
    // while the menu still holds a row for it.
    auto act = [&](const QString &name) { return new Action(name, &owner); };
    if (scenario == 0) {
        menu.addAction(act("a"));
        menu.addAction(act("b"));
        QVERIFY(menu.sections().isEmpty());
        QVERIFY(!menu.menuBar());
    } else if (scenario == 5) {
        // A default-section row ahead of the first separator: the default section is
        // the rows in front of the first separator after row 0.
        menu.addAction(act("d1"));
        menu.addSection("one");
        menu.addSection("two");
        menu.addAction(act("o1"), "one");
        menu.addAction(act("t1"), "two");
        // The default section ends at the first separator after row 0.
        menu.addAction(act("d2"));
    } else if (scenario == 3) {
        menu.addSection("b");
        menu.addAction(act("b1"), "b");
        menu.insertSection("a", "b");
    } else {
        menu.addSections({"undo-redo", "cut-paste-copy", "select"});
        menu.addActions({act("u1"), act("u2")}, "undo-redo");
        menu.addActions({act("c1"), act("c2"), act("c3")}, "cut-paste-copy");
        menu.addAction(act("s1"), "select");
        if (scenario == 2)
            menu.addAction(act("x"));
        if (scenario == 4) {
            // The action map keeps the order in which keys were added, so entry 0 is u1.
            auto *u1 = menu._actionItems.at(0).first;
            menu.insertAction(u1, act("n"), "select");
        }
        // Inserting an action or adding one without a section must leave the list of sections as
        // it was.
        QCOMPARE(menu.sections(), (QStringList {"undo-redo", "cut-paste-copy", "select"}));
    }
    QCOMPARE(rowTexts(menu), expected);
}

void TestOrbilist::misuseChecks()
{
    QObject owner;
    Menu menu;
    auto *a = new Action("a", &owner);
    auto *b = new Action("b", &owner);
    menu.addSection("s");
    menu.addAction(a, "s");

    struct Case
    {
        const char *name;
        std::function<void()> call;
        QString message;
    };
    // Several calls break two rules at once, and the message tells which is checked first.
    // addAction(a, "nope") has a known action and an unknown section and reports the action;
    // insertSection("x", "y") reports `before`, not x. Such cases pin the order of checks as well
    // as their existence.
    const QList<Case> cases = {
        {"addSection twice", [&] { menu.addSection("s"); }, "`section` already exists"},
        {"insertSection, both unknown", [&] { menu.insertSection("x", "y"); }, "`before` section not found"},
        {"insertSection, both present", [&] { menu.insertSection("s", "s"); }, "`section` already exists"},
        {"addAction twice, other section", [&] { menu.addAction(a, "nope"); }, "`action` already exists"},
        {"addAction, unknown section", [&] { menu.addAction(b, "nope"); }, "`section` not found"},
        {"insertAction, unknown before", [&] { menu.insertAction(b, b); }, "`before` action not found"},
        {"insertAction, action present", [&] { menu.insertAction(a, a); }, "`action` already exists"},
        {"insertAction, unknown section", [&] { menu.insertAction(a, b, "select"); }, "`section` not found"},
        {"addMenu, unknown section",
         [&] {
             Menu sub;
             menu.addMenu(&sub, "nope");
         },
         "`section` not found"},
        {"setDefaultAction, unknown", [&] { menu.setDefaultAction(b); },
         "`action` should be in menu action list"},
    };
    const QStringList before = rowTexts(menu);
    for (const Case &c : cases) {
        QCOMPARE(failureOf<AssertionError>(c.call), c.message);
        QCOMPARE(rowTexts(menu), before); // a failed check changes nothing
    }
    QCOMPARE(failureOf<TypeError>([&] { menu.addAction(nullptr); }).isEmpty(), false);

    // Adding while shown is refused, in the documented order of checks.
    static_cast<QWidget &>(menu).show();
    QVERIFY(menu.isVisible());
    // On a visible menu the order is: duplicate action, then visibility, then section. a is
    // already in the menu, so it gets the first message although the section is unknown too; b
    // passes that check and is stopped by visibility.
    QCOMPARE(failureOf<AssertionError>([&] { menu.addAction(a, "nope"); }),
             QString("`action` already exists"));
    QCOMPARE(failureOf<AssertionError>([&] { menu.addAction(b, "nope"); }),
             QString("add must be called when menu is not visible"));
    QCOMPARE(failureOf<AssertionError>([&] {
                 Menu sub;
                 menu.addMenu(&sub, "nope");
             }),
             QString("add must be called when menu is not visible"));
    menu.addSection("while shown"); // sections are not refused
    static_cast<QWidget &>(menu).hide();
    QCOMPARE(menu.sections(), (QStringList {"s", "while shown"}));

    // addActions stops at the first failing element, keeping those before it.
    auto *c = new Action("c", &owner);
    // c is appended to section s, a is then refused as already present, and b is never tried. c
    // therefore stays below a, in front of the next separator.
    QVERIFY(!failureOf<AssertionError>([&] { menu.addActions({c, a, b}, "s"); }).isEmpty());
    QCOMPARE(rowTexts(menu), (QStringList {"S:s", "a", "c", "S:while shown"}));
}

void TestOrbilist::refusedOperations()
{
    QObject owner;
    // Run on an empty menu and on one with a row, so the refusal is shown not to depend on the
    // contents. The row count at the end confirms that none of the three calls changed them.
    for (bool empty : {true, false}) {
        Menu menu;
        auto *a = new Action("a", &owner);
        if (!empty)
            menu.addAction(a);
        QCOMPARE(failureOf<NotImplementedError>([&] { menu.addSeparator(); }),
                 QString("using `addSection` instead"));
        QCOMPARE(failureOf<NotImplementedError>([&] { menu.insertActions(a, {a}); }),
                 QString("using `insertAction` instead"));
        QCOMPARE(failureOf<NotImplementedError>([&] { menu.removeAction(a); }),
                 QString("`action` can't be removed use clear instead"));
        QCOMPARE(menu._view->count(), empty ? 0 : 1);
    }
}

void TestOrbilist::subMenuRow()
{
    QObject owner;
    Menu menu;
    Menu sub(
        "Recent files", {}, [](::QAction *) { return false; }, "recent");
    QCOMPARE(sub.menuAction()->text(), QString("Recent files"));
    // The class has a menuAction() of its own. Code that holds the menu as a plain QMenu must get
    // the same object, or it would work on an action that has no row.
    QCOMPARE(static_cast<QMenu &>(sub).menuAction(), sub.menuAction());

    menu.addAction(new Action("a", &owner));
    Action *key = menu.addMenu(&sub);
    QCOMPARE(key, sub.menuAction());
    // Row 0 holds the action a. The checks that follow cover both directions of the link: the row
    // names the sub-menu and its action, and the sub-menu knows its parent menu and its row.
    QListWidgetItem *row = menu._view->item(1);
    QCOMPARE(row->text(), QString("Recent files"));
    QVERIFY(isMenuItemType(row->data(MenuItemRole::Type), MenuItemType::SubMenu));
    QCOMPARE(row->data(MenuItemRole::Menu).value<QObject *>(), &sub);
    QCOMPARE(row->data(MenuItemRole::Action).value<QObject *>(), key);
    QVERIFY(qobject_cast<SubMenuItemWidget *>(menu._view->itemWidget(row)));
    QVERIFY(sub._isSubMenu);
    QCOMPARE(sub._parentMenu.data(), &menu);
    QCOMPARE(sub._menuItem, row);
    QVERIFY(!row->icon().isNull()); // the transparent stand-in

    menu.setDefaultAction(key);
    QCOMPARE(menu._view->currentItem(), row);

    // The sub-menu's enabled predicate disables its row at the parent's preparation.
    menu._prepareMenu();
    // No flags at all means that the row can be neither selected nor activated. The predicate
    // given to the sub-menu returns false, and the parent's preparation is what evaluates it.
    QCOMPARE(row->flags(), Qt::NoItemFlags);
    QVERIFY(!key->isEnabled());

    // Added twice: a second row, and the map refers to the newer one.
    menu.addMenu(&sub);
    // Three rows but two keys, a and the sub-menu's action: the map holds a key once, and adding
    // it again moves the entry to row 2 while row 1 stays in the list.
    QCOMPARE(menu._view->count(), 3);
    QCOMPARE(menu._actionItems.size(), 2);
    QCOMPARE(menu._actionItems.at(1).second, menu._view->item(2));
}

void TestOrbilist::preparationFromPredicates()
{
    QObject owner;
    Menu menu;
    auto *a = new Action("a", &owner);
    a->setCheckable(true);
    // The predicates capture these by reference, so the test changes what they answer between two
    // preparations without touching the action.
    bool visible = true, enabled = true, checked = false;
    int calls = 0;
    a->visiblePredicate = [&](::QAction *) {
        ++calls;
        return visible;
    };
    a->enabledPredicate = [&](::QAction *) { return enabled; };
    a->checkedPredicate = [&](::QAction *) { return checked; };
    auto *plain = new Action("plain", &owner);
    plain->setEnabled(false);
    menu.addActions({a, plain});

    // The spies are attached before the first preparation. Together with the zero counts further
    // down they show that both passes applied their changes silently, although the second one
    // flips visibility, enabling and the check.
    QSignalSpy changed(a, &::QAction::changed);
    QSignalSpy toggled(a, &::QAction::toggled);
    menu._prepareMenu();
    // Exactly once per preparation: a predicate belongs to the host and may be costly or have
    // effects of its own.
    QCOMPARE(calls, 1);
    QVERIFY(a->isVisible() && a->isEnabled() && !a->isChecked());
    QCOMPARE(menu._view->item(0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QCOMPARE(menu._view->item(1)->flags(), Qt::NoItemFlags); // no predicate: the host's state stays
    QVERIFY(!plain->isEnabled());

    visible = false;
    enabled = false;
    checked = true;
    menu._prepareMenu();
    QVERIFY(!a->isVisible() && !a->isEnabled() && a->isChecked());
    QVERIFY(menu._view->item(0)->isHidden());
    QCOMPARE(menu._view->item(0)->flags(), Qt::NoItemFlags);
    QCOMPARE(changed.count(), 0); // the update's own changes emit nothing
    QCOMPARE(toggled.count(), 0);

    // A change of the action updates its row at once.
    a->setText("renamed");
    QCOMPARE(menu._view->item(0)->text(), QString("renamed"));
    // A row updated through the action's signal also gets its size worked out again, at the menu's
    // row height.
    QVERIFY(menu._view->item(0)->sizeHint().height() == menu._itemHeight);
}

void TestOrbilist::preparationKeepsSignalBlocking()
{
    QObject owner;
    Menu menu;
    auto *a = new Action("a", &owner);
    menu.addAction(a);
    // The host blocked the signals itself. A preparation that blocks them for its own changes must
    // restore the state it found; simply unblocking at the end would undo the host's choice. The
    // second half checks that an unblocked action is not left blocked.
    a->blockSignals(true);
    menu._prepareMenu();
    QVERIFY(a->signalsBlocked());
    a->blockSignals(false);
    menu._prepareMenu();
    QVERIFY(!a->signalsBlocked());
}

void TestOrbilist::separatorVisibility_data()
{
    // Rows: "S:x" separator, "v" visible action, "i" invisible action.
    QTest::addColumn<QStringList>("rows");
    // The expected rows follow one rule: a separator shows if it is not in row 0 and a visible row
    // comes before the next separator or the end. Hidden rows are written in brackets.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first row never shows a line") << QStringList {"S:a", "v"} << QStringList {"[S:a]", "v"};
    // S:b is followed only by the invisible i before S:c, so its line goes; S:c has v below it and
    // keeps its line.
    QTest::newRow("section of invisible actions") << QStringList {"S:a", "v", "S:b", "i", "S:c", "v"}
                                                  << QStringList {"[S:a]", "v", "[S:b]", "[i]", "S:c", "v"};
    QTest::newRow("empty last section")
        << QStringList {"S:a", "v", "S:b"} << QStringList {"[S:a]", "v", "[S:b]"};
    // Nothing stands between S:b and S:c, so S:b is hidden and a single line remains between the
    // two visible actions.
    QTest::newRow("two separators in a row")
        << QStringList {"S:a", "v", "S:b", "S:c", "v"} << QStringList {"[S:a]", "v", "[S:b]", "S:c", "v"};
    // S:a is in row 1, not row 0, and that is enough: the line shows although the only row above
    // it is hidden.
    QTest::newRow("what stands in front does not count")
        << QStringList {"i", "S:a", "v"} << QStringList {"[i]", "S:a", "v"};
}

void TestOrbilist::separatorVisibility()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QObject owner;
    Menu menu;
    // Appending in order puts every row where it is listed.
    QString section;
    // Each action joins the separator named last, and each new separator goes to the end, so the
    // menu grows in the order of the table.
    for (const QString &row : rows) {
        if (row.startsWith("S:")) {
            section = row.mid(2);
            menu.addSection(section);
        } else {
            auto *action = new Action(row, &owner);
            action->setVisible(row == "v");
            menu.addAction(action, section);
        }
    }
    // Confirms the arrangement first, so that a failure below is about hiding and not about where
    // the rows went.
    QCOMPARE(rowTexts(menu), rows);
    menu._prepareMenu();
    QCOMPARE(rowTexts(menu, true), expected);
    menu._prepareMenu(); // twice: the same result
    QCOMPARE(rowTexts(menu, true), expected);
}

void TestOrbilist::qtActionListFollowsRows()
{
    QObject owner;
    Menu menu;
    auto *x = new Action("x", &owner);
    auto *y = new Action("y", &owner);
    auto *z = new Action("z", &owner);
    y->setVisible(false);
    menu.addSections({"a", "b"});
    menu.addActions({x, y}, "a");
    menu.addAction(z, "b");
    menu._prepareMenu();
    menu._prepareMenu();
    // Two preparations must not double the entries. The list has four: x, the invisible y, one
    // separator and z. The separator of section "a" is missing because it sits in row 0 and shows
    // no line.
    const QList<::QAction *> list = static_cast<QMenu &>(menu).actions();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0), x);
    QCOMPARE(list.at(1), y);
    QVERIFY(list.at(2)->isSeparator());
    QCOMPARE(list.at(3), z);

    // A separator that stops showing leaves the list; one that shows again comes back.
    z->setVisible(false);
    menu._prepareMenu();
    // Without a visible z, section "b" has nothing to show and its separator leaves the list. The
    // invisible actions themselves stay in it.
    QCOMPARE(static_cast<QMenu &>(menu).actions(), (QList<::QAction *> {x, y, z}));
    z->setVisible(true);
    menu._prepareMenu();
    QCOMPARE(static_cast<QMenu &>(menu).actions().size(), 4);
    QVERIFY(static_cast<QMenu &>(menu).actions().at(2)->isSeparator());

    // An action the menu owns survives the rebuild.
    auto *owned = new Action("owned", &menu);
    // The menu is this action's parent, and QMenu::clear() deletes actions that the menu owns. A
    // rebuild of Qt's action list has to avoid that, or the row would be left without its action.
    menu.addAction(owned);
    menu._prepareMenu();
    QPointer<Action> guard(owned);
    menu._prepareMenu();
    QVERIFY(guard);
}

void TestOrbilist::checkIndicators()
{
    QObject owner;
    Menu menu;
    auto *view = menu._view;
    // Both casts are needed to tell the plain delegate from the one with check marks, in case one
    // class derives from the other.
    QVERIFY(qobject_cast<ShortcutMenuItemDelegate *>(view->itemDelegate()));
    QVERIFY(!qobject_cast<CheckIndicatorMenuItemDelegate *>(view->itemDelegate()));

    // No actions: the host's choice stands; switching twice makes one delegate.
    menu.setCheckStateVisible(true);
    QAbstractItemDelegate *first = view->itemDelegate();
    // Comparing the pointers shows that a repeated call keeps the delegate in place instead of
    // installing another.
    menu.setCheckStateVisible(true);
    QCOMPARE(view->itemDelegate(), first);
    QVERIFY(qobject_cast<CheckIndicatorMenuItemDelegate *>(first));
    QCOMPARE(view->property("checkable").toBool(), true);
    // With no actions there is nothing to derive the setting from, so preparation leaves the
    // host's choice alone.
    menu._prepareMenu();
    QCOMPARE(view->property("checkable").toBool(), true);

    // None checkable: off after the next preparation.
    auto *plain = new Action("plain", &owner);
    menu.addAction(plain);
    menu._prepareMenu();
    // Switched off, the property is removed rather than set to false; hence the test for validity.
    QVERIFY(!view->property("checkable").isValid());
    QVERIFY(!qobject_cast<CheckIndicatorMenuItemDelegate *>(view->itemDelegate()));

    // Mixed (a sub-menu row counts as not checkable): the marks stay on.
    auto *check = new Action("check", &owner);
    check->setCheckable(true);
    menu.addAction(check);
    Menu sub("sub");
    menu.addMenu(&sub);
    // One checkable action out of three keys is enough to turn the marks on again.
    menu._prepareMenu();
    QCOMPARE(view->property("checkable").toBool(), true);
}

void TestOrbilist::rowWidth()
{
    QObject owner;
    Menu menu;
    const int iconWidth = menu._view->iconSize().width();
    const QFontMetrics listMetrics = menu._view->fontMetrics();

    // A menu without actions: no shortcut column.
    auto *plainRow = new QListWidgetItem("plain text");
    // A row put straight into the view has no entry in the action map, which allows the width to
    // be measured with no shortcuts in play.
    menu._view->addItem(plainRow);
    menu._adjustItemText(plainRow, "plain text");
    const int base = 2 * Q_MARGIN_LARGE + iconWidth + Q_SPACING_LARGE;
    QCOMPARE(plainRow->sizeHint(),
             QSize(base + listMetrics.horizontalAdvance("plain text"), menu._itemHeight));
    // An empty text adds nothing, but the icon column and the spacing behind it are kept.
    menu._adjustItemText(plainRow, QString());
    QCOMPARE(plainRow->sizeHint().width(), base);

    // One shortcut, even on an invisible disabled action, widens every row.
    auto *a = new Action("open", &owner);
    auto *b = new Action("quit", &owner);
    b->setShortcut(QKeySequence("Ctrl+Q"));
    b->setVisible(false);
    b->setEnabled(false);
    menu.addActions({a, b});
    menu._prepareMenu();
    // Shortcuts are measured in the menu's font and row texts in the list's; the two may differ,
    // so using one for both would give a wrong sum.
    const int longest
        = menu.fontMetrics().horizontalAdvance(QKeySequence("Ctrl+Q").toString(QKeySequence::NativeText));
    QListWidgetItem *rowA = menu._view->item(1);
    // Row 0 is the plain one added above, so row 1 belongs to `open`. It has no shortcut and still
    // gets the column that the hidden, disabled `quit` asks for.
    QCOMPARE(rowA->sizeHint().width(),
             base + listMetrics.horizontalAdvance("open") + 2 * Q_SPACING_LARGE + longest);

    // With check marks on, the check column too.
    a->setCheckable(true);
    // Making the action checkable is not expected to show in the width until the menu has been
    // prepared again.
    menu._prepareMenu();
    QCOMPARE(rowA->sizeHint().width(),
             base + listMetrics.horizontalAdvance("open") + 2 * Q_SPACING_LARGE + longest + iconWidth
                 + Q_SPACING_SMALL);
}

void TestOrbilist::rowLookAfterChange_data()
{
    using Change = std::function<void(CommandMenu &)>;
    // The change is a function carried in the data table. It runs while the menu is open, and it
    // may alter the menu, its actions or the whole application.
    QTest::addColumn<Change>("change");
    // The row brought up to date at once while the menu is shown, "*" for every
    // row; every other row keeps its size until the next showing.
    QTest::addColumn<QString>("updatedRow");

    QTest::newRow("nothing") << Change([](CommandMenu &) {}) << QString();
    // Open becomes the widest, which concerns the width of all rows, yet only the row whose action
    // changed is brought up to date. Resizing the others would rearrange a menu the user is
    // looking at.
    QTest::newRow("a shortcut grows past the widest") << Change([](CommandMenu &m) {
        m.open->setShortcut(QKeySequence("Ctrl+Alt+Shift+Meta+F12, Ctrl+K"));
    }) << QString("Open");
    QTest::newRow("the widest shortcut shrinks")
        << Change([](CommandMenu &m) { m.exportAs->setShortcut(QKeySequence("F2")); })
        << QString("Export as");
    QTest::newRow("the widest shortcut goes")
        << Change([](CommandMenu &m) { m.exportAs->setShortcut(QKeySequence()); }) << QString("Export as");
    // With signals blocked the menu cannot hear of the new shortcut, so no row changes until the
    // next showing reads it.
    QTest::newRow("a shortcut changes unannounced") << Change([](CommandMenu &m) {
        const QSignalBlocker blocker(m.wrap);
        m.wrap->setShortcut(QKeySequence("Ctrl+Alt+Shift+Meta+F12, Ctrl+K"));
    }) << QString();
    // The row is looked up after the change, so the table names it by its new text.
    QTest::newRow("a text changes") << Change([](CommandMenu &m) {
        m.plain->setText("A much longer plain entry");
    }) << QString("A much longer plain entry");
    QTest::newRow("a sub-menu title changes")
        << Change([](CommandMenu &m) { m.recent.menuAction()->setText("Recently opened files"); })
        << QString("Recently opened files");
    QTest::newRow("the last checkable action stops being one")
        << Change([](CommandMenu &m) { m.wrap->setCheckable(false); }) << QString("Word wrap");
    // The open menu is laid out again in another font.
    QTest::newRow("the menu's font") << Change([](CommandMenu &m) {
        QFont font = m.menu.font();
        font.setPixelSize(31);
        m.menu.setFont(font);
    }) << QString("*");
    QTest::newRow("a style sheet sets the menu's font")
        << Change([](CommandMenu &) { qApp->setStyleSheet("QMenu { font-size: 29px; }"); }) << QString("*");
    QTest::newRow("the names of keys are translated") << Change([](CommandMenu &m) {
        // The translator is kept in the CommandMenu because it has to stay installed until the
        // menu has been closed, shown again and compared.
        m.translator = std::make_unique<LongKeyNames>();
        QCoreApplication::installTranslator(m.translator.get());
        QCoreApplication::processEvents(); // the language change reaches the widgets
    }) << QString();
}

void TestOrbilist::rowLookAfterChange()
{
    QFETCH(std::function<void(CommandMenu &)>, change);
    QFETCH(QString, updatedRow);
    CommandMenu m;
    MenuActionListWidget *view = m.menu._view;

    // Every action and sub-menu row as wide as its text and the shared columns ask,
    // as tall as the menu's rows; sections keep the size they were made with.
    QHash<QListWidgetItem *, QSize> separators;
    // On its first visit a separator is compared with itself and its size recorded; from then on
    // the recorded size must come back. Failures in here leave only the lambda, so the callers
    // have to ask Qt Test for them.
    const auto checkAllRows = [&] {
        for (int i = 0; i < view->count(); ++i) {
            QListWidgetItem *row = view->item(i);
            if (isMenuItemType(row->data(MenuItemRole::Type), MenuItemType::Separator)) {
                QCOMPARE(row->sizeHint(), separators.value(row, row->sizeHint()));
                separators.insert(row, row->sizeHint());
                continue;
            }
            const auto *action
                = qobject_cast<::QAction *>(row->data(MenuItemRole::Action).value<QObject *>());
            QVERIFY(action);
            QCOMPARE(row->text(), action->text());
            QCOMPARE(row->sizeHint(), QSize(expectedRowWidth(m.menu, row->text()), m.menu._itemHeight));
        }
    };

    m.menu.show(QPoint(100, 100));
    checkAllRows();
    // Without this stop, the sizes recorded next would be those of a menu that is already wrong.
    if (QTest::currentTestFailed())
        return;
    QHash<QListWidgetItem *, QSize> before;
    for (int i = 0; i < view->count(); ++i)
        before.insert(view->item(i), view->item(i)->sizeHint());

    change(m);
    if (updatedRow == u"*") {
        // A new font lays out the open menu again, separators included, so their recorded sizes no
        // longer apply and are taken afresh.
        separators.clear();
        checkAllRows();
        m.menu.close();
        return;
    }
    // The updated row must match the present state of all keys; every other row must still have
    // its size from before. After the widest shortcut has shrunk, for instance, only "Export as"
    // gets narrower.
    for (int i = 0; i < view->count(); ++i) {
        QListWidgetItem *row = view->item(i);
        if (!updatedRow.isEmpty() && row->text() == updatedRow)
            QCOMPARE(row->sizeHint(), QSize(expectedRowWidth(m.menu, row->text()), m.menu._itemHeight));
        else
            QCOMPARE(row->sizeHint(), before.value(row));
    }
    // An updated row switches the check marks by every key's present state.
    if (!updatedRow.isEmpty()) {
        // The property is compared with the actions as they are now: once Word wrap stops being
        // checkable none is left, and it must read false.
        const bool anyCheckable = std::any_of(m.menu._actionItems.cbegin(), m.menu._actionItems.cend(),
                                              [](const auto &entry) { return entry.first->isCheckable(); });
        QCOMPARE(view->property("checkable").toBool(), anyCheckable);
    }

    // Shown again, every row follows the change.
    m.menu.close();
    // Showing prepares the menu again, which is when the changes that were held back or unheard
    // reach every row.
    m.menu.show(QPoint(100, 100));
    checkAllRows();
    m.menu.close();
}

void TestOrbilist::listSizing_data()
{
    QTest::addColumn<int>("maxVisible");
    QTest::addColumn<int>("hiddenRow");
    QTest::addColumn<int>("contentHeight");
    // Ten rows of 20 pixels each, so three visible rows give 3 * 20 = 60. Margins are added in the
    // test and are not part of this column.
    QTest::newRow("three of ten rows") << 3 << -1 << 60;
    // The limit of 3 counts rows 0, 1 and 2. Row 1 is hidden and adds no height, and row 3 does
    // not move up in its place: 20 + 20 = 40.
    QTest::newRow("hidden row uses a place") << 3 << 1 << 40;
    // The single counted row is hidden, yet the expected height is 1 and not 0. A limit of 0, in
    // the next entry, gives a true 0.
    QTest::newRow("hidden first row") << 1 << 0 << 1;
    QTest::newRow("no row adds height") << 0 << -1 << 0;
    QTest::newRow("no limit") << -1 << -1 << 200;
}

void TestOrbilist::listSizing()
{
    QFETCH(int, maxVisible);
    QFETCH(int, hiddenRow);
    QFETCH(int, contentHeight);

    MenuActionListWidget list(nullptr);
    for (int i = 0; i < 10; ++i) {
        auto *row = new QListWidgetItem(QString::number(i));
        row->setSizeHint(QSize(150, 20));
        list.addItem(row);
    }
    if (hiddenRow >= 0)
        list.item(hiddenRow)->setHidden(true);
    // A value of -1 skips the call, which tests a list whose limit was never set: 10 * 20 = 200.
    if (maxVisible >= 0)
        list.setMaxVisibleItems(maxVisible);
    list.adjustSize();
    const QMargins vm = list.viewportMargins();
    const QMargins cm = list.contentsMargins();
    QCOMPARE(list.size(),
             QSize(150 + vm.left() + vm.right() + cm.left() + cm.right(),
                   contentHeight + vm.top() + vm.bottom() + cm.top() + cm.bottom()));
    // Equal minimum and maximum sizes mean that adjustSize() fixes the list at its result, so a
    // layout can neither stretch nor squeeze it.
    QCOMPARE(list.minimumSize(), list.maximumSize());
}

void TestOrbilist::listKeepsMinimum()
{
    MenuActionListWidget list(nullptr);
    for (int i = 0; i < 5; ++i) {
        auto *row = new QListWidgetItem(QString::number(i));
        row->setSizeHint(QSize(150, 20));
        list.addItem(row);
    }
    list.adjustSize();
    const QSize first = list.size();
    // takeItem() hands the row over to the caller, who has to delete it. Four rows would now need
    // 80 pixels in place of 100, but the earlier result is kept.
    delete list.takeItem(0);
    list.item(0)->setSizeHint(QSize(40, 20));
    list.adjustSize();
    QCOMPARE(list.size(), first); // the last result is the new minimum
    // Clearing the minimum by hand is what allows the list to shrink again.
    list.setMinimumWidth(0);
    list.setMinimumHeight(0);
    list.adjustSize();
    QVERIFY(list.height() < first.height());

    // Taller than the screen: cut to the available height less 100.
    MenuActionListWidget tall(nullptr);
    for (int i = 0; i < 200; ++i) {
        auto *row = new QListWidgetItem(QString::number(i));
        row->setSizeHint(QSize(100, 20));
        tall.addItem(row);
    }
    // The rows ask for 200 * 20 = 4000 pixels, more than an ordinary screen offers, so the limit
    // decides. An available height of 1040 would give 940.
    tall.adjustSize();
    QCOMPARE(tall.height(), QGuiApplication::primaryScreen()->availableGeometry().height() - 100);

    // Empty: margins only.
    MenuActionListWidget empty(nullptr);
    empty.adjustSize();
    const QMargins vm = empty.viewportMargins();
    const QMargins cm = empty.contentsMargins();
    QCOMPARE(empty.size(),
             QSize(vm.left() + vm.right() + cm.left() + cm.right(),
                   vm.top() + vm.bottom() + cm.top() + cm.bottom()));
}

void TestOrbilist::setItemHeight()
{
    Menu menu;
    menu.addSection("s");
    Menu sub("sub");
    menu.addMenu(&sub, "s");
    auto *plain = new QListWidgetItem("plain");
    // The heights 3 here and 5 below are far from any real row height, so it is easy to tell
    // whether setItemHeight has touched a row.
    plain->setSizeHint(QSize(70, 3));
    menu._view->addItem(plain);
    QListWidgetItem *separator = menu._view->item(0);
    QListWidgetItem *subRow = menu._view->item(1);
    subRow->setSizeHint(QSize(90, 5));
    const int sepWidth = separator->sizeHint().width();

    auto *view = menu._view;
    // These are the heights the list starts with: the font's height plus padding, and half of that
    // for separators. Passing the same pair counts as no change, so the odd height 3 survives.
    const int itemHeight = view->fontMetrics().height() + Q_PADDING_SMALL;
    view->setItemHeight(itemHeight, itemHeight / 2); // unchanged: nothing happens
    QCOMPARE(plain->sizeHint(), QSize(70, 3));
    view->setItemHeight(30, 11);
    // Only the height is replaced and the width of 70 stays. Separators take the second value,
    // rounded down by nobody: 11 is passed as it is.
    QCOMPARE(plain->sizeHint(), QSize(70, 30));
    QCOMPARE(separator->sizeHint(), QSize(sepWidth, 11));
    QCOMPARE(subRow->sizeHint(), QSize(90, 5)); // rows with a widget keep their size

    // Measured in another font, the list compares against that font's heights.
    QFont larger = menu.font();
    // Twice the present height in pixels makes sure that the new row height differs from the old
    // one.
    larger.setPixelSize(2 * QFontMetrics(larger).height());
    menu.setFont(larger);
    menu._prepareMenu();
    const int largerHeight = view->fontMetrics().height() + Q_PADDING_SMALL;
    QVERIFY(largerHeight != itemHeight);
    plain->setSizeHint(QSize(70, 3));
    // The preparation has already adopted the larger font, so this pair equals the current heights
    // and again nothing happens. Comparing with the old font's heights would have overwritten the
    // 3.
    view->setItemHeight(largerHeight, largerHeight / 2);
    QCOMPARE(plain->sizeHint(), QSize(70, 3));
}

void TestOrbilist::clearLeavesNoDanglingRows()
{
    QObject owner;
    Menu menu;
    Menu sub("sub");
    auto *a = new Action("a", &owner);
    menu.addSections({"one", "select"});
    menu.addAction(a, "one");
    menu.addMenu(&sub, "one");
    // Sets by hand what hovering would leave behind: row 1 is the action and row 2 the sub-menu.
    // Both pointers would dangle after clear() if it only deleted the rows.
    menu._lastHoverItem = menu._view->item(1);
    menu._lastHoverSubMenuItem = menu._view->item(2);
    menu._prepareMenu();

    menu.clear();
    QCOMPARE(menu._view->count(), 0);
    QVERIFY(menu.sections().isEmpty());
    QVERIFY(menu._actionItems.isEmpty());
    QVERIFY(static_cast<QMenu &>(menu).actions().isEmpty());
    QVERIFY(!menu._lastHoverItem);
    QVERIFY(!menu._lastHoverSubMenuItem);
    QVERIFY(!sub._menuItem); // the former sub-menu keeps its parent but no removed row
    QCOMPARE(sub._parentMenu.data(), &menu);

    // The section went with its separator row, so its name is unknown again, even though the same
    // action may be added without one.
    QCOMPARE(failureOf<AssertionError>([&] { menu.addAction(a, "select"); }), QString("`section` not found"));
    // The action outlives the clear and still announces changes. The menu must no longer react,
    // since the row this would update is gone.
    a->setText("changed after clear");
    QCOMPARE(menu._view->count(), 0);
    menu.addAction(a); // may be added again
    QCOMPARE(rowTexts(menu), QStringList {"changed after clear"});
}

void TestOrbilist::deletedActionLeavesMenu()
{
    Menu menu;
    auto *a = new Action("a");
    auto *b = new Action("b");
    menu.addActions({a, b});
    // The actions have no owner and are deleted here while the menu exists. The menu has to drop
    // the row and the map entry by itself, and the preparation that follows must not meet the dead
    // action.
    delete a;
    QCOMPARE(rowTexts(menu), QStringList {"b"});
    QCOMPARE(menu._actionItems.size(), 1);
    menu._prepareMenu();
    delete b;

    // A sub-menu that goes takes its row; a parent that goes unlinks its sub-menus.
    auto *sub = new Menu("sub");
    menu.addMenu(sub);
    menu.addMenu(sub); // two rows for one sub-menu: both go
    // The map refers only to the newer of the two rows, so removing just the mapped row would
    // leave the older one pointing at a deleted menu.
    delete sub;
    QCOMPARE(menu._view->count(), 0);
    auto *parent = new Menu;
    Menu child("child");
    parent->addMenu(&child);
    // The child lives on the stack and outlives its parent, so its links to the parent and to the
    // row have to be cleared, or a later use would follow dead pointers.
    delete parent;
    QVERIFY(!child._parentMenu);
    QVERIFY(!child._menuItem);
    QVERIFY(!child._isSubMenu);
}

void TestOrbilist::sectionsFollowEveryChange_data()
{
    // A fixed seed repeats the same run each time, so a failing step can be reached again.
    // listOperations decides whether the list is also changed behind the menu's back.
    QTest::addColumn<uint>("seed");
    QTest::addColumn<bool>("listOperations");
    QTest::newRow("the menu's operations") << 1u << false;
    QTest::newRow("the menu's operations, another run") << 2u << false;
    QTest::newRow("and Qt's list operations") << 3u << true;
    QTest::newRow("and Qt's list operations, another run") << 4u << true;
}

// A long run of changes, each followed by what a walk over the rows finds: the
// sections, the first row of each name, where an added action, inserted action or
// sub-menu lands, and no row left of a deleted action or sub-menu (one added twice
// among them). With Qt's list operations, as a derived menu uses them on the list
// itself: plain rows added and removed, rows made separators or plain again,
// separators renamed (also to a name another one has), removed and sorted.
void TestOrbilist::sectionsFollowEveryChange()
{
    QFETCH(uint, seed);
    QFETCH(bool, listOperations);
    std::mt19937 random(seed);
    // Gives a number from 0 to n - 1 and needs n of at least 1, which is why the steps below test
    // for empty lists before they pick.
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    Menu menu;
    MenuActionListWidget *view = menu._view;
    // Declared after the menu, so the sub-menus and actions are destroyed before it and each
    // removal finds a live menu.
    std::vector<std::unique_ptr<Action>> actions;
    std::vector<std::unique_ptr<Menu>> subMenus;
    int names = 0;
    // The counter never repeats a name, so adding a section does not run into the check for
    // existing ones. Duplicate names come only from the renaming in case 11.
    const auto newName = [&names] { return QStringLiteral("n%1").arg(names++); };
    const auto anySection = [&]() -> QString {
        const QStringList sections = walkedSections(menu);
        // One more value than there are sections: with three sections, 0 to 2 name one of them and
        // 3 stands for the default section.
        const int i = pick(int(sections.size()) + 1);
        return i < sections.size() ? sections.at(i) : DEFAULT_SECTION;
    };
    const auto rowsWith = [&](const std::function<bool(QListWidgetItem *)> &wanted) {
        QList<int> rows;
        for (int i = 0; i < view->count(); ++i) {
            if (wanted(view->item(i)))
                rows.append(i);
        }
        return rows;
    };
    // A row past the end gives null, so an action that landed nowhere fails the comparison instead
    // of reading outside the list.
    const auto keyAt = [&](int row) { return row < view->count() ? rowKey(view->item(row)) : nullptr; };

    for (int step = 0; step < 300; ++step) {
        // Values 0 to 7 are the menu's own operations; 8 to 12 work on the list directly and are
        // drawn only if the row asks for them.
        const int operation = pick(listOperations ? 13 : 8);
        switch (operation) {
        case 0:
            menu.addSection(newName());
            break;
        case 1: {
            const QStringList sections = walkedSections(menu);
            if (!sections.isEmpty())
                menu.insertSection(newName(), sections.at(pick(int(sections.size()))));
            break;
        }
        case 2:
        case 3: {
            const QString section = anySection();
            // Worked out before the call, because the added row itself shifts everything below it.
            const int expected = walkedInsertionRow(menu, section);
            actions.push_back(std::make_unique<Action>(newName()));
            menu.addAction(actions.back().get(), section);
            QCOMPARE(keyAt(expected), actions.back().get());
            break;
        }
        case 4: {
            // In front of any key's row, whatever section is named.
            if (menu._actionItems.isEmpty())
                break;
            // The pair is copied, since insertAction adds to the map it comes from. The row's
            // present index is where the new action has to appear, with `before` moving one down.
            const auto [before, beforeRow] = menu._actionItems.at(pick(int(menu._actionItems.size())));
            const int expected = view->row(beforeRow);
            actions.push_back(std::make_unique<Action>(newName()));
            menu.insertAction(before, actions.back().get(), anySection());
            QCOMPARE(keyAt(expected), actions.back().get());
            break;
        }
        case 5: {
            // At most four sub-menus exist at a time, and about half the steps reuse one, so the
            // same sub-menu is added again and again and gets several rows.
            if (subMenus.size() < 4 && pick(2) == 0)
                subMenus.push_back(std::make_unique<Menu>(newName()));
            if (subMenus.empty())
                break;
            Menu *sub = subMenus.at(size_t(pick(int(subMenus.size())))).get();
            const QString section = anySection();
            const int expected = walkedInsertionRow(menu, section);
            menu.addMenu(sub, section);
            QCOMPARE(keyAt(expected), sub->menuAction());
            break;
        }
        case 6:
        case 7: {
            // An action or, now and then, a sub-menu goes with every row it has.
            const bool subMenu = operation == 7 && !subMenus.empty();
            if (!subMenu && actions.empty())
                break;
            // Holds the address from before the deletion. Afterwards it is compared with the keys
            // of the rows and of the map but never followed.
            const QObject *gone = nullptr;
            if (subMenu) {
                auto it = subMenus.begin() + pick(int(subMenus.size()));
                gone = (*it)->menuAction();
                subMenus.erase(it);
            } else {
                auto it = actions.begin() + pick(int(actions.size()));
                gone = it->get();
                actions.erase(it);
            }
            QVERIFY(rowsWith([gone](QListWidgetItem *row) { return rowKey(row) == gone; }).isEmpty());
            for (const auto &entry : menu._actionItems)
                QVERIFY(entry.first != gone);
            break;
        }
        case 8:
            view->insertItem(pick(view->count() + 1), new QListWidgetItem(newName()));
            break;
        case 9: {
            // Rows without an action only: the menu's map keeps the rows of its keys.
            const QList<int> rows = rowsWith([](QListWidgetItem *row) { return !rowKey(row); });
            if (!rows.isEmpty())
                delete view->takeItem(rows.at(pick(int(rows.size()))));
            break;
        }
        case 10: {
            const QList<int> rows = rowsWith([](QListWidgetItem *row) { return !rowKey(row); });
            if (rows.isEmpty())
                break;
            QListWidgetItem *row = view->item(rows.at(pick(int(rows.size()))));
            // Turns a plain row into a separator or back by changing its type alone; the menu gets
            // no call that tells it of the new or lost section.
            row->setData(MenuItemRole::Type,
                         isSeparatorRow(row) ? QVariant() : QVariant(QStringLiteral("separator")));
            break;
        }
        case 11: {
            const QList<int> rows = rowsWith(isSeparatorRow);
            if (rows.isEmpty())
                break;
            const QStringList sections = walkedSections(menu);
            // Half the time the name is one that a separator already has. Both then count in
            // sections(), while a lookup has to find the upper one.
            view->item(rows.at(pick(int(rows.size()))))
                ->setText(pick(2) ? newName() : sections.at(pick(int(sections.size()))));
            break;
        }
        case 12:
            // Sorting moves every row, so it is done in only about one of four such steps to let
            // other changes pile up in between.
            if (pick(4) == 0)
                view->sortItems(pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
        }
        // Happens at steps 99, 199 and 299. The actions are deleted after the clear, when the menu
        // should have forgotten them; the sub-menus are kept and can be added again.
        if (step % 100 == 99) {
            menu.clear();
            actions.clear();
        }

        const QStringList sections = walkedSections(menu);
        QCOMPARE(menu.sections(), sections);
        // "nowhere" cannot clash with the generated names, which are an n followed by a number, so
        // its lookup has to give -1 each time.
        for (const QString &name : sections + QStringList {QStringLiteral("nowhere")})
            QCOMPARE(menu._separatorIndexInView(name), walkedSeparatorRow(menu, name));
    }
}

// Every new icon that gets painted costs Qt memory it keeps: a menu shown over and over
// uses the same icons for its rows, one shared stand-in for every row without one.
void TestOrbilist::showingAgainMakesNoNewIcons()
{
    QObject owner;
    Menu menu;
    Menu sub("sub");
    QPixmap red(8, 8);
    red.fill(Qt::red);
    auto *withIcon = new Action("with icon", &owner);
    withIcon->setIcon(QIcon(red));
    // The library's own glyph, which the rows draw in their own colours.
    auto *withGlyph = new Action("with glyph", &owner);
    withGlyph->setIcon(detail::actionGlyph(QStringLiteral("copy")));
    menu.addActions({new Action("a", &owner), withIcon, new Action("b", &owner), withGlyph});
    menu.addMenu(&sub);

    // cacheKey() identifies an icon's contents and differs for each newly built one, so the size
    // of this set counts the icons made over all showings.
    QSet<qint64> keys;
    const auto collect = [&] {
        for (int i = 0; i < menu._view->count(); ++i)
            keys.insert(menu._view->item(i)->icon().cacheKey());
    };
    for (int showing = 0; showing < 20; ++showing) {
        menu.show(QPoint(100, 100));
        collect();
        menu.close();
    }
    // Five rows shown 20 times: the red icon, the glyph, and one transparent icon shared by a, b
    // and the sub-menu.
    QCOMPARE(keys.size(), 3); // the two actions' own icons and the stand-in

    // The stand-in is transparent, of the list's icon size, and follows that size.
    const QIcon blank = menu._view->item(0)->icon();
    QCOMPARE(blank.availableSizes(), QList<QSize> {menu._view->iconSize()});
    QCOMPARE(blank.pixmap(menu._view->iconSize()).toImage().pixelColor(0, 0).alpha(), 0);
    const QSize larger = menu._view->iconSize() + QSize(4, 4);
    menu._view->setIconSize(larger);
    keys.clear();
    for (int showing = 0; showing < 3; ++showing) {
        menu.show(QPoint(100, 100));
        collect();
        menu.close();
    }
    QCOMPARE(keys.size(), 3);
    QCOMPARE(menu._view->item(0)->icon().availableSizes(), QList<QSize> {larger});
}

void TestOrbilist::glyphsTakeTheRowsColours_data()
{
    QTest::addColumn<QString>("sheet");
    // The two colours expected for the glyph and the check mark. In the second row they come from
    // the sheet's item rules and not from the palette, so a delegate that asks only the palette
    // would paint #112233.
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("selectedText");
    QTest::newRow("palette") << QString() << QColor(0x11, 0x22, 0x33) << QColor(0x44, 0x55, 0x66);
    // A sheet's row colours, which the list's palette does not carry.
    QTest::newRow("sheet") << QStringLiteral("varnel--MenuActionListWidget { color: #112233; }"
                                             "varnel--MenuActionListWidget::item { color: #778899; }"
                                             "varnel--MenuActionListWidget::item:selected {"
                                             " color: #aa3322; background: #eeeeee; }")
                           << QColor(0x77, 0x88, 0x99) << QColor(0xaa, 0x33, 0x22);
}

// The library's own glyph and check mark draw in the colour of the row's text,
// selected or not; the theme's icon that a host gave an action stays in the theme's.
void TestOrbilist::glyphsTakeTheRowsColours()
{
    QFETCH(QString, sheet);
    QFETCH(QColor, text);
    QFETCH(QColor, selectedText);
    QObject owner;
    MenuActionListWidget list(nullptr);
    QPalette palette = list.palette();
    palette.setColor(QPalette::Text, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::HighlightedText, QColor(0x44, 0x55, 0x66));
    list.setPalette(palette);
    list.setStyleSheet(sheet);
    // The list is never shown, so the style sheet has to be applied explicitly before anything is
    // painted.
    list.ensurePolished();
    list.setIconSize(QSize(16, 16));
    // setItemDelegate() does not take ownership; passing the list as parent is what gets the
    // delegate deleted.
    list.setItemDelegate(new CheckIndicatorMenuItemDelegate(&list));
    auto *glyph = new Action("glyph", &owner);
    glyph->setIcon(detail::actionGlyph(QStringLiteral("copy")));
    auto *hosts = new Action("host's", &owner);
    hosts->setIcon(QTheme::instance()->icon(QStringLiteral("copy")));
    // An empty text leaves the check mark as the only ink in this row.
    auto *checked = new Action(QString(), &owner);
    checked->setCheckable(true);
    checked->setChecked(true);
    for (Action *action : {glyph, hosts, checked}) {
        auto *row = new QListWidgetItem(action->icon(), action->text());
        row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
        row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(action));
        list.addItem(row);
    }

    // The row painted alone; the colour in its leading square furthest from the
    // row's background.
    const auto inkAt = [&](int row, bool selected) {
        QImage image(220, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option = optionFor(list, image.rect());
        option.state |= QStyle::State_Active;
        if (selected)
            option.state |= QStyle::State_Selected;
        option.showDecorationSelected = true;
        list.itemDelegate()->paint(&painter, option, list.model()->index(row, 0));
        painter.end();
        // Sampled near the right end, where neither icon nor text reaches, so it is the row's
        // background, selected or not.
        const QRgb ground = image.pixel(image.width() - 2, 1);
        QRgb ink = ground;
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 28; ++x) {
                const QRgb p = image.pixel(x, y);
                // Adds up the differences of the three channels. On white, #112233 gives 238 + 221
                // + 204 = 663. Pixels on smoothed edges are blends with the background and score
                // lower, so the pure colour wins. If nothing is painted the background itself is
                // returned.
                const int change = qAbs(qRed(p) - qRed(ground)) + qAbs(qGreen(p) - qGreen(ground))
                    + qAbs(qBlue(p) - qBlue(ground));
                if (change > most) {
                    most = change;
                    ink = p;
                }
            }
        }
        return QColor::fromRgb(ink);
    };
    QCOMPARE(inkAt(0, false), text);
    QCOMPARE(inkAt(0, true), selectedText);
    // A theme icon set by the host keeps the theme's text colour in both states, in contrast to
    // the glyph in row 0, which follows the row.
    const QColor theme = QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1);
    QCOMPARE(inkAt(1, false), theme);
    QCOMPARE(inkAt(1, true), theme);
    QCOMPARE(inkAt(2, false), text);
    QCOMPARE(inkAt(2, true), selectedText);
}

void TestOrbilist::paintSeparator()
{
    MenuActionListWidget list(nullptr);
    list.setSeparatorColor(Qt::red);
    auto *row = new QListWidgetItem("undo-redo");
    row->setData(MenuItemRole::Type, QStringLiteral("separator")); // plain text counts
    list.addItem(row);
    ShortcutMenuItemDelegate delegate;

    // Both heights put the line at y 45: 40 + 10 / 2 and 40 + 11 / 2 agree in integer division.
    for (int height : {10, 11}) {
        QImage image(220, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option = optionFor(list, QRect(0, 40, 200, height));
        // Selected and hovered at once, so a highlight would be visible if the delegate drew one
        // for separators.
        option.state |= QStyle::State_Selected | QStyle::State_MouseOver;
        delegate.paint(&painter, option, list.model()->index(0, 0));
        painter.end();
        // The line covers x 0 to 200 inclusive, one pixel beyond the rectangle, whose last column
        // is 199; x 201 is white again.
        for (int x = 0; x <= 200; ++x)
            QCOMPARE(pixel(image, x, 45), QColor(Qt::red));
        QCOMPARE(pixel(image, 201, 45), QColor(Qt::white));
        // Nothing else: no text, no highlight.
        for (int y = 40; y < 40 + height; ++y) {
            if (y == 45)
                continue;
            for (int x = 0; x < 200; ++x)
                QCOMPARE(pixel(image, x, y), QColor(Qt::white));
        }
    }
}

void TestOrbilist::paintShortcut()
{
    QObject owner;
    MenuActionListWidget list(nullptr);
    list.setShortcutTextColorEnabled(QColor(0, 0, 255));
    list.setShortcutTextColorDisabled(QColor(0, 200, 0));
    auto *action = new Action(QString(), &owner);
    // Two shortcuts are set, but the expected width is that of Ctrl+K alone, the first one.
    action->setShortcuts({QKeySequence("Ctrl+K"), QKeySequence("Ctrl+J")});
    auto *row = new QListWidgetItem;
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
    row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(action));
    list.addItem(row);
    auto *plainAction = new ::QAction(&owner);
    plainAction->setShortcut(QKeySequence("Ctrl+P"));
    auto *foreign = new QListWidgetItem;
    foreign->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
    foreign->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(plainAction));
    list.addItem(foreign);

    CheckIndicatorMenuItemDelegate delegate;
    // A channel has to lead both others by more than 60. That accepts the main strokes of smoothed
    // text, such as (150, 150, 255), and ignores faint edges such as (220, 220, 255).
    const auto blue = [](QColor c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; };
    const auto green = [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };
    const QString text = QKeySequence("Ctrl+K").toString(QKeySequence::NativeText);
    const int textWidth = QFontMetrics(list.font()).horizontalAdvance(text);

    for (bool enabled : {true, false}) {
        QImage image(220, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option = optionFor(list, QRect(0, 0, 200, 24));
        if (!enabled)
            option.state &= ~QStyle::State_Enabled;
        delegate.paint(&painter, option, list.model()->index(0, 0));
        painter.end();
        const auto columns = inkColumns(image, 0, 23, enabled ? blue : green);
        // The text ends 5 pixels before the right edge of the 200 wide row. With a text width of
        // 40 it starts at 155, and ink may begin between 154 and 158, because glyphs rarely start
        // exactly at their origin.
        QVERIFY(columns.first >= 200 - textWidth - 5 - 1);
        QVERIFY(columns.first <= 200 - textWidth - 5 + 3);
        QVERIFY(columns.second < 195);
        // The colour meant for the other state must not appear at all.
        QCOMPARE(inkColumns(image, 0, 23, enabled ? green : blue).first, -1);
    }

    // An action of Qt's own class gets no shortcut text.
    QImage image(220, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Row 1 carries a plain Qt action with a shortcut of its own. The delegate has to recognise
    // that it is not the library's class and leave the space empty.
    delegate.paint(&painter, optionFor(list, QRect(0, 0, 200, 24)), list.model()->index(1, 0));
    painter.end();
    QCOMPARE(inkColumns(image, 0, 23, blue).first, -1);
}

void TestOrbilist::paintCheckMark()
{
    QObject owner;
    MenuActionListWidget list(nullptr);
    list.setIconSize(QSize(16, 16));
    auto *action = new Action(QString(), &owner);
    action->setCheckable(true);
    auto *row = new QListWidgetItem;
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
    row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(action));
    list.addItem(row);
    const auto ink = [](QColor c) { return c != QColor(Qt::white); };

    // Paints the same row with whichever delegate is given, on a fresh white image, so what
    // differs between two results comes from the delegate or from the action's state.
    auto paintWith = [&](const QAbstractItemDelegate &delegate) {
        QImage image(220, 21, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, optionFor(list, QRect(0, 0, 200, 21)), list.model()->index(0, 0));
        painter.end();
        return image;
    };

    CheckIndicatorMenuItemDelegate checkDelegate;
    QCOMPARE(inkColumns(paintWith(checkDelegate), 0, 20, ink).first, -1); // unchecked: nothing
    action->setChecked(true);
    action->setEnabled(false); // disabled checked actions get the mark too
    const QImage marked = paintWith(checkDelegate);
    const auto columns = inkColumns(marked, 0, 20, ink);
    // A 16 pixel mark that starts 5 pixels from the left may reach up to x 21.
    QVERIFY(columns.first >= 5 && columns.second <= 5 + 16);
    for (int x = 0; x < 220; ++x) {
        QCOMPARE(pixel(marked, x, 0), QColor(Qt::white)); // the mark starts at y 2
        QCOMPARE(pixel(marked, x, 1), QColor(Qt::white));
    }
    // The action is still checked, so this shows that the mark belongs to the check delegate and
    // is not drawn by the base one.
    ShortcutMenuItemDelegate shortcutDelegate;
    QCOMPARE(inkColumns(paintWith(shortcutDelegate), 0, 20, ink).first, -1);
}

void TestOrbilist::themeSwitchWhileShown_data()
{
    QTest::addColumn<int>("selected"); // the row made current; -1 for none
    QTest::addColumn<QStringList>("before"); // theme steps before the menu is made
    QTest::addColumn<QStringList>("after"); // and while it is shown
    // Rows: the checked action, the disabled one, the sub-menu.
    for (const auto &[row, what] : {std::pair {-1, "no row made current"},
                                    {0, "the checked row current"},
                                    {2, "the sub-menu row current"}}) {
        for (const auto &[name, before, after] : themeSwitches())
            QTest::addRow("%s, %s", what, name) << row << before << after;
    }
}

// A theme switch while the menu is open ends as a menu opened under the new theme:
// check marks and sub-menu chevrons in the new theme's colours, on screen too.
void TestOrbilist::themeSwitchWhileShown()
{
    QFETCH(int, selected);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QObject owner;
    // Builds the same three rows for both menus, so that any difference between their pictures is
    // due to the theme switch. A failed wait is reported through the return value, since QVERIFY
    // cannot be used in a function that returns one.
    const auto open = [&](Menu &menu, QOrbilist &sub) {
        menu.setCheckStateVisible(true);
        auto *checked = new Action(QStringLiteral("Wrap Lines"), &owner);
        checked->setCheckable(true);
        checked->setChecked(true);
        auto *disabled = new Action(QStringLiteral("Copy"), &owner);
        disabled->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        disabled->setEnabled(false);
        menu.addActions({checked, disabled});
        menu.addMenu(&sub);
        menu.show(QPoint(100, 100));
        if (!QTest::qWaitForWindowExposed(&menu, testlimits::waitMs))
            return false;
        if (selected >= 0)
            menu._view->setCurrentRow(selected);
        return true;
    };

    runThemeSteps(before);
    Menu menu;
    QOrbilist sub(QStringLiteral("More"));
    QVERIFY(open(menu, sub));
    // The steps run while the menu is on screen; the second menu is opened later, under the theme
    // they end in.
    runThemeSteps(after);
    QVERIFY(showsWhatItPaints(&menu));
    const QImage image = menu.grab().toImage();
    const QSize size = menu.size();
    // Closed first: the fresh menu is then the only one open, as this one was.
    menu.close();

    Menu fresh;
    QOrbilist freshSub(QStringLiteral("More"));
    QVERIFY(open(fresh, freshSub));
    // Compared before the pictures, so that a wrong layout is reported as a size and not just as
    // two images that differ.
    QCOMPARE(fresh.size(), size);
    QCOMPARE(image, fresh.grab().toImage());
}

void TestOrbilist::paintKeepsPainterState()
{
    QObject owner;
    MenuActionListWidget list(nullptr);
    auto *action = new Action("x", &owner);
    action->setShortcut(QKeySequence("Ctrl+X"));
    action->setCheckable(true);
    action->setChecked(true);
    auto *row = new QListWidgetItem("x");
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
    row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(action));
    list.addItem(row);
    auto *separator = new QListWidgetItem;
    separator->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Separator));
    list.addItem(separator);
    CheckIndicatorMenuItemDelegate delegate;

    QImage image(220, 24, QImage::Format_ARGB32);
    // The painter gets an unusual font, pen, offset and hint, so a delegate that resets them to
    // common values, and does not restore them, is noticed. The image is left unfilled because its
    // pixels are never examined.
    QPainter painter(&image);
    painter.setFont(QFont("DejaVu Sans", 17));
    painter.setPen(QPen(Qt::magenta, 3));
    painter.translate(2, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = painter.font();
    const QPen pen = painter.pen();
    const QTransform transform = painter.transform();
    const auto hints = painter.renderHints();
    // Row 0 goes through text, shortcut and check mark, row 1 through the separator line; each
    // path has to leave the painter as it found it.
    for (int r = 0; r < 2; ++r) {
        delegate.paint(&painter, optionFor(list, QRect(0, 0, 200, 20)), list.model()->index(r, 0));
        QCOMPARE(painter.font(), font);
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.transform(), transform);
        QCOMPARE(painter.renderHints(), hints);
    }
}

void TestOrbilist::boxMargins()
{
    QWidget a, b;
    QHBoxLayout *one = QHBox({&a, &b}, 3, 2);
    // A single number is used for all four sides, while a list of four is taken as left, top,
    // right, bottom.
    QCOMPARE(one->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(one->spacing(), 2);
    QCOMPARE(one->count(), 2);
    QVBoxLayout *four = QVBox(&a, {1, 2, 3, 4});
    QCOMPARE(four->contentsMargins(), QMargins(1, 2, 3, 4));
    QHBoxLayout *defaults = QHBox(&b);
    QCOMPARE(defaults->contentsMargins(), QBoxMargins().margins());
    // The first layout has no parent and would not be deleted by anyone else. The other two are
    // removed from their widgets before those leave the stack.
    delete one;
    delete four;
    delete defaults;
}

QTEST_MAIN(TestOrbilist)
#include "tst_orbilist.moc"
