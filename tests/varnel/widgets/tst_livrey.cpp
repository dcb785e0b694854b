/*
 * Compares the style sheet built by QLivrey with a hand-written list of what it should hold for a
 * palette and a font height. The sheet's text is rendered rules followed by a raw tail; tests cut
 * the tail off by the length of expectedRaw() and parse the rest into a StyleSheet for lookups.
 * sectionRules() supplies the expected rules, both as data rows and regrouped by selector. Other
 * tests cover rule order, bad palette entries, class name selectors and the base sheet the
 * sections build on. Both sides must use the same palette and metrics(), or the heights and
 * colours differ.
 */
#include "varnel/errors.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/livrey.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/stylehelpers.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace varnel;
using namespace Qt::StringLiterals;

namespace {

// One expected declaration, with the value kept as text. The list is flat so that each declaration
// can become a data row of its own.
struct Triple
{
    QString selector;
    QString property;
    QString value;
};

QString n(int number)
{
    return QString::number(number);
}

// Every rule the sections set, in their order, as the sheet must hold it for palette
// `p` and font height `h`.
QList<Triple> sectionRules(const Palette &p, int h)
{
    // The width carries its unit here because it goes both into border shorthands and into
    // border-width.
    const QString thin = n(Q_BORDER_THIN_LINE_WIDTH) + u"px"_s;
    QList<Triple> rules;
    // Adds one triple per pair, so the triples of a rule stay next to each other.
    // sectionsReplaceBaseValuesAndAddTheirOwnRules() relies on that when it groups them again.
    auto rule = [&rules](const QString &selector, std::initializer_list<std::pair<QString, QString>> values) {
        for (const auto &[property, value] : values)
            rules.append({selector, property, value});
    };

    // Windows
    rule(u"QMainWindow::separator, QMainWindow::separator:hover"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_4},
          {u"border"_s, u"none"_s},
          {u"spacing"_s, u"0px"_s},
          {u"padding"_s, u"0px"_s},
          {u"margin"_s, u"0px"_s}});
    rule(u"QMainWindow::separator:horizontal"_s,
         {{u"width"_s, u"2px"_s}, {u"margin"_s, u"0px"_s}, {u"image"_s, u"none"_s}});
    rule(u"QMainWindow::separator:vertical"_s,
         {{u"height"_s, u"2px"_s}, {u"margin"_s, u"0px"_s}, {u"image"_s, u"none"_s}});
    rule(u"QDockWidget"_s,
         {{u"outline"_s, u"none"_s}, {u"border"_s, u"none"_s}, {u"border-radius"_s, u"0"_s}});
    rule(u"QDockWidget::title"_s, {{u"padding"_s, u"0"_s}, {u"spacing"_s, u"0"_s}});

    // Tool buttons
    rule(u"QToolBar QToolButton"_s,
         {{u"height"_s, n(h + Q_PADDING_EXTREME_SMALL)},
          {u"width"_s, n(h + Q_PADDING_EXTREME_SMALL)},
          {u"background-color"_s, u"transparent"_s}});
    // The base sheet gives this selector COLOR_BACKGROUND_3, so this is a value the section has to
    // replace, not add.
    rule(u"QToolButton"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"QToolButton:disabled"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"QToolButton:checked"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:checked:disabled"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:checked:hover"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:checked:pressed"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:checked:selected"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:hover"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_3}});
    rule(u"QToolButton:pressed"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"QToolButton:selected"_s, {{u"background-color"_s, p.COLOR_BACKGROUND_4}});

    // Tool bars
    const QString edge = u"2px solid "_s + p.COLOR_BACKGROUND_4;
    rule(u"QMainWindow QToolBar"_s, {{u"padding"_s, u"2px"_s}, {u"background-color"_s, u"transparent"_s}});
    rule(u"QMainWindow QToolBar:disabled"_s,
         {{u"padding"_s, u"2px"_s}, {u"background-color"_s, u"transparent"_s}});
    rule(u"QMainWindow QToolBar QToolButton"_s, {{u"margin"_s, u"6px"_s}});
    // Each of these three bars has a line on one side: the left bar on its right, the right bar on
    // its left, the top bar below. The other sides are spelled out as 0, which makes the four
    // properties a later test counts.
    rule(u"QToolBar#left-tool-bar"_s,
         {{u"border-left"_s, u"0"_s},
          {u"border-top"_s, u"0"_s},
          {u"border-right"_s, edge},
          {u"border-bottom"_s, u"0"_s}});
    rule(u"QToolBar#right-tool-bar"_s,
         {{u"border-left"_s, edge},
          {u"border-top"_s, u"0"_s},
          {u"border-right"_s, u"0"_s},
          {u"border-bottom"_s, u"0"_s}});
    rule(u"QToolBar#top-tool-bar"_s,
         {{u"border-left"_s, u"0"_s},
          {u"border-top"_s, u"0"_s},
          {u"border-right"_s, u"0"_s},
          {u"border-bottom"_s, edge}});
    // Values are compared as text, so a bare number and one with px are different results. This
    // height has no unit.
    rule(u"QToolBar QLabel"_s, {{u"height"_s, n(h)}, {u"background-color"_s, u"transparent"_s}});

    // Push buttons
    rule(u"QPushButton"_s,
         {{u"padding-top"_s, n(Q_PADDING_EXTREME_SMALL)},
          {u"padding-bottom"_s, n(Q_PADDING_EXTREME_SMALL)},
          {u"padding-left"_s, n(Q_PADDING_MEDIUM)},
          {u"padding-right"_s, n(Q_PADDING_MEDIUM)}});

    // The library's tool tip
    rule(u"varnel--QToolTip"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"varnel--QToolTip #tooltip-container"_s,
         {{u"border"_s, thin + u" solid "_s + p.COLOR_BACKGROUND_6},
          {u"border-radius"_s, n(Q_BORDER_TIP_RADIUS) + u"px"_s}});
    rule(u"varnel--QToolTip QLabel"_s, {{u"background-color"_s, u"transparent"_s}});

    // Scroll areas
    rule(u"QAbstractScrollArea"_s,
         {{u"border"_s, u"none"_s}, {u"border-radius"_s, u"0px"_s}, {u"padding"_s, u"0px"_s}});

    // Badges
    rule(u"varnel--QInfoBadge"_s, {{u"color"_s, u"white"_s}});

    // Tool line edits
    const QString fieldHeight = n(h + Q_PADDING_MEDIUM);
    // Minimum and maximum are the same, which fixes the field's height at the font height plus
    // Q_PADDING_MEDIUM.
    rule(u"varnel--QFieldrix"_s,
         {{u"min-height"_s, fieldHeight},
          {u"max-height"_s, fieldHeight},
          {u"border-width"_s, u"0px"_s},
          {u"border-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"varnel--QFieldrix:hover"_s,
         {{u"border-width"_s, u"0px"_s}, {u"border-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"varnel--QFieldrix:focus"_s,
         {{u"border-width"_s, u"0px"_s}, {u"border-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"varnel--QFieldrix varnel--LineEditButton"_s,
         {{u"background-color"_s, u"transparent"_s}, {u"height"_s, n(h)}, {u"width"_s, n(h)}});
    rule(u"varnel--QFieldrix varnel--LineEditButton:hover"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_3}});
    rule(u"varnel--QFieldrix varnel--LineEditButton:pressed"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_4}});
    rule(u"varnel--QFieldrix varnel--LineEditButton:checked"_s, {{u"background-color"_s, p.COLOR_ACCENT_2}});
    rule(u"varnel--QFieldrix varnel--LineEditButton:checked:hover"_s,
         {{u"background-color"_s, p.COLOR_ACCENT_3}});
    rule(u"varnel--QFieldrix varnel--LineEditButton:disabled"_s, {{u"background-color"_s, u"transparent"_s}});
    // The hover rule for LineEditButton above sets a colour. This one has the same weight, so it
    // wins on a button matching both only by standing later; tiesGoToTheRuleCreatedLater() checks
    // the order.
    rule(u"varnel--QFieldrix varnel--ClearButton:hover"_s, {{u"background-color"_s, u"transparent"_s}});

    // Text edits
    for (const auto &[edit, background] : {std::pair(u"QPlainTextEdit"_s, p.COLOR_BACKGROUND_2),
                                           std::pair(u"QTextEdit"_s, p.COLOR_BACKGROUND_1)}) {
        // The two edits differ only in their background, and the focus rules below leave it out.
        rule(edit,
             {{u"border-radius"_s, u"0px"_s}, {u"border"_s, u"none"_s}, {u"background-color"_s, background}});
        rule(edit + u":focus"_s, {{u"border-radius"_s, u"0px"_s}, {u"border"_s, u"none"_s}});
        rule(edit + u":!focus"_s, {{u"border-radius"_s, u"0px"_s}, {u"border"_s, u"none"_s}});
    }

    // Splitters
    rule(u"QSplitter"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_1},
          {u"border"_s, u"none"_s},
          {u"spacing"_s, u"0px"_s},
          {u"padding"_s, u"0px"_s},
          {u"margin"_s, u"0px"_s}});
    rule(u"QSplitter::handle, QSplitter::handle:hover"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_4},
          {u"border"_s, u"none"_s},
          {u"padding"_s, u"0px"_s},
          {u"margin"_s, u"0px"_s}});
    rule(u"QSplitter::handle:horizontal"_s,
         {{u"width"_s, u"2px"_s}, {u"margin"_s, u"0px"_s}, {u"image"_s, u"none"_s}});
    rule(u"QSplitter::handle:vertical"_s,
         {{u"height"_s, u"2px"_s}, {u"margin"_s, u"0px"_s}, {u"image"_s, u"none"_s}});

    // Stacked widgets and item views
    for (const QString &selector : {u"QStackedWidget"_s, u"QAbstractItemView"_s,
                                    u"QTreeView, QListView, QTableView, QColumnView,QTreeView:focus, "
                                    u"QListView:focus, QTableView:focus, "
                                    u"QColumnView:focus"_s}) {
        // The third entry is a single rule with a comma list, not eight rules, and the whole list
        // is looked up as one selector.
        rule(selector, {{u"padding"_s, u"0"_s}, {u"border"_s, u"none"_s}, {u"border-radius"_s, u"0"_s}});
    }
    rule(u"QTreeView::branch"_s, {{u"background"_s, u"transparent"_s}});
    for (const QString &branch :
         {u"has-siblings:!adjoins-item"_s, u"has-siblings:adjoins-item"_s,
          u"!has-children:!has-siblings:adjoins-item"_s, u"has-children:!has-siblings:closed"_s,
          u"closed:has-children"_s, u"open:has-children"_s, u"open:has-children:!has-siblings"_s}) {
        // Each branch state is named in a rule of its own, so each one has to carry the
        // border-image reset.
        rule(u"QTreeView::branch:"_s + branch, {{u"border-image"_s, u"none"_s}});
    }

    // View tool bars
    rule(u"varnel--QViewToolBar"_s, {{u"border"_s, u"none"_s}});
    rule(u"varnel--QViewToolBar QToolButton"_s, {{u"height"_s, n(h)}, {u"width"_s, n(h)}});

    // Tab bars and tab widgets
    rule(u"varnel--QTabBarEx"_s, {{u"padding"_s, u"0px"_s}, {u"border-radius"_s, u"0px"_s}});
    for (const QString &selector :
         {u"varnel--QTabBarEx:focus"_s, u"varnel--QTabBarEx:!focus"_s, u"varnel--QTabBarEx varnel--Tab"_s,
          u"varnel--QTabBarEx varnel--TabStrip"_s})
        rule(selector, {{u"border-radius"_s, u"0px"_s}});
    // This background is a fixed colour, so the light and dark rows expect the same value.
    rule(u"varnel--QTabBarEx #place-holder"_s,
         {{u"border-radius"_s, u"0px"_s}, {u"background-color"_s, u"#6DBAF9"_s}});
    rule(u"varnel--QTabBarEx QToolButton"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"varnel--QTabBarEx QToolButton:hover"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"varnel--QFolimark"_s, {{u"border-radius"_s, u"0px"_s}});
    rule(u"varnel--QFolimark #corner-widget"_s, {{u"border-radius"_s, u"0px"_s}});
    // Uses the same line as the tool bars, so a change to edge moves both expectations.
    rule(u"varnel--QFolimark #stack-widget"_s, {{u"border-radius"_s, u"0px"_s}, {u"border-top"_s, edge}});

    // State tool tips
    rule(u"varnel--QStateToolTip"_s,
         {{u"background-color"_s, p.COLOR_BACKGROUND_3},
          {u"border-width"_s, thin},
          {u"border-radius"_s, n(Q_BORDER_WINDOW_RADIUS) + u"px"_s},
          {u"border-style"_s, u"solid"_s},
          {u"border-color"_s, p.COLOR_BACKGROUND_6}});
    rule(u"varnel--QStateToolTip QLabel"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"varnel--QStateToolTip varnel--CloseButton"_s, {{u"background-color"_s, u"transparent"_s}});
    rule(u"varnel--QStateToolTip varnel--CloseButton:hover"_s, {{u"background-color"_s, u"transparent"_s}});

    // Rounded menus
    rule(u"varnel--QOrbilist"_s, {{u"background-color"_s, u"transparent"_s}, {u"border"_s, u"none"_s}});
    // The frame belongs to the list widget: QOrbilist itself is transparent and has no border. The
    // focus state shares the rule, so the frame stays the same with focus.
    rule(u"varnel--MenuActionListWidget, varnel--MenuActionListWidget:focus"_s,
         {{u"border-width"_s, thin},
          {u"border-radius"_s, n(Q_BORDER_WINDOW_RADIUS) + u"px"_s},
          {u"border-style"_s, u"solid"_s},
          {u"border-color"_s, p.COLOR_BACKGROUND_6}});
    rule(u"varnel--MenuActionListWidget::item"_s,
         {{u"border-width"_s, u"0px"_s}, {u"border-radius"_s, n(Q_BORDER_TIP_RADIUS) + u"px"_s}});
    // The extra left padding applies only while the checkable property is true, and it grows with
    // the font height.
    rule(u"varnel--MenuActionListWidget[checkable=true]::item"_s,
         {{u"padding-left"_s, n(h + Q_SPACING_SMALL)}});
    rule(
        u"varnel--MenuActionListWidget::item:selected:!active, varnel--MenuActionListWidget::item:selected"_s,
        {{u"background-color"_s, p.COLOR_ACCENT_2}});
    return rules;
}

// The six raw blocks, in the order of the sections that append them.
QString expectedRaw(const Palette &p)
{
    // Adjacent literals join before .arg() is applied and the + comes last, so every block numbers
    // its placeholders from %1 again. Spacing counts, including the missing space in
    // "Disabled:%2": the text is compared exactly, and its length decides where other tests cut
    // the sheet.
    return u"varnel--QTrailtag { \n  qproperty-textColor: %1; \n} \n"_s.arg(p.COLOR_TEXT_2)
        + u"varnel--QToolTip { \n  qproperty-shortcutTextColorEnabled: %1; \n"
          u"  qproperty-shortcutTextColorDisabled:%2; \n} \n"_s.arg(p.COLOR_TEXT_4, p.COLOR_BACKGROUND_5)
        + u"varnel--QScrollBarHandle { \n  qproperty-handleColor: %1; \n} \n"
          u"varnel--QScrollBarGroove { \n  qproperty-grooveColor: %2; \n} \n"_s.arg(p.COLOR_BACKGROUND_4,
                                                                                    p.COLOR_BACKGROUND_2)
        + u"varnel--QInfoBadge { \n  qproperty-informationColor: #8a8a8a; \n  qproperty-successColor: "
          u"#0f7b0f; \n"
          u"  qproperty-attentionColor: %1; \n  qproperty-warningColor: #9d5e00; \n"
          u"  qproperty-errorColor: #c42a1c; \n} \n"_s.arg(p.COLOR_ACCENT_3)
        + u"varnel--QFieldrix { \n  qproperty-focusedBorderColor: %1; \n  qproperty-invalidBorderColor: "
          u"#E05C5C; \n"
          u"  qproperty-invalidFocusedBorderColor: #FF7070; \n} \n"_s.arg(p.COLOR_ACCENT_3)
        + u"varnel--MenuActionListWidget { \n  qproperty-separatorColor: %1; \n"
          u"  qproperty-shortcutTextColorEnabled: %2; \n  qproperty-shortcutTextColorDisabled:%3; \n} \n"_s
              .arg(p.COLOR_BACKGROUND_6, p.COLOR_TEXT_2, p.COLOR_BACKGROUND_5);
}

// The lines of the rendered rule for `selector` that set `property`.
int propertyLines(const QString &text, const QString &selector, const QString &property)
{
    // The selector must stand at the start of the text or right after a line break. Otherwise a
    // search for "QToolButton" would also hit the end of "QToolBar QToolButton {".
    const QString head = selector + u" {\n"_s;
    qsizetype start = text.startsWith(head) ? 0 : text.indexOf(u'\n' + head);
    if (start < 0)
        return 0;
    // Moves to the first line of the body. Starting at start + 1 steps over the line break matched
    // in front of the selector.
    start = text.indexOf(u'\n', start + 1) + 1;
    // The + 1 keeps the line break of the last declaration. For "A {\n    x: 1;\n}\n" the body
    // starts at 4, the closing match is at 13, and the 10 characters taken are "    x: 1;\n".
    const QString body = text.mid(start, text.indexOf(u"\n}\n"_s, start) - start + 1);
    // The four spaces of indent tie the match to the whole property name, so "width" does not
    // count a "border-width" line.
    return int(body.count(u"    "_s + property + u": "_s));
}

// Exposes the sections to call one on a sheet of the test's own.
class SectionCaller : public QLivrey
{
public:
    using QLivrey::_QCascadingListsWidget;
    using QLivrey::QLivrey;
};

// Runs parallel to PALETTE_ENTRIES: the same index must mean the same entry in both. The names are
// also the exact messages expected from KeyError.
const QString PALETTE_ENTRY_NAMES[] = {
    u"COLOR_BACKGROUND_1"_s, u"COLOR_BACKGROUND_2"_s, u"COLOR_BACKGROUND_3"_s, u"COLOR_BACKGROUND_4"_s,
    u"COLOR_BACKGROUND_5"_s, u"COLOR_BACKGROUND_6"_s, u"COLOR_TEXT_2"_s,       u"COLOR_TEXT_4"_s,
    u"COLOR_ACCENT_2"_s,     u"COLOR_ACCENT_3"_s,
};
// These are the ten entries that sectionRules() and expectedRaw() draw on. Two data rows address
// them by number, 6 for COLOR_TEXT_2 and 9 for COLOR_ACCENT_3, so a new entry belongs at the end.
QString Palette::*const PALETTE_ENTRIES[] = {
    &Palette::COLOR_BACKGROUND_1, &Palette::COLOR_BACKGROUND_2, &Palette::COLOR_BACKGROUND_3,
    &Palette::COLOR_BACKGROUND_4, &Palette::COLOR_BACKGROUND_5, &Palette::COLOR_BACKGROUND_6,
    &Palette::COLOR_TEXT_2,       &Palette::COLOR_TEXT_4,       &Palette::COLOR_ACCENT_2,
    &Palette::COLOR_ACCENT_3,
};

} // namespace

class TestLivrey : public QObject
{
    Q_OBJECT

    QFontMetrics metrics() const
    {
        // A size in pixels does not depend on the screen's resolution. The height still depends on
        // the font found, which is why expectations ask these metrics for it and hold no number.
        QFont font;
        font.setPixelSize(15);
        return QFontMetrics(font);
    }

    static Palette palette(const QString &name)
    {
        // Any name but "dark" gives the light palette.
        return name == u"dark" ? Palette::dark() : Palette::light();
    }

    // Keyed by palette name: the rule text without its raw tail, and the same text parsed. It
    // lasts from row to row because QTest runs all rows on one test object.
    QHash<QString, std::pair<QString, StyleSheet>> _rendered;

private Q_SLOTS:
    void everyRuleOfTheSections_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        for (const QString &name : {u"light"_s, u"dark"_s}) {
            // The height must come from the same metrics() that the test builds its sheet with.
            for (const Triple &t : sectionRules(palette(name), metrics().height())) {
                QTest::addRow("%s: %s / %s", qPrintable(name), qPrintable(t.selector), qPrintable(t.property))
                    << name << t.selector << t.property << t.value;
            }
        }
    }

    void everyRuleOfTheSections()
    {
        QFETCH(QString, paletteName);
        QFETCH(QString, selector);
        QFETCH(QString, property);
        QFETCH(QString, value);
        // Built and read back once per palette: the rows only look things up.
        if (!_rendered.contains(paletteName)) {
            const Palette p = palette(paletteName);
            // Only the length of the expected tail is used here. That the tail has the right
            // content is checked by rawTextFollowsTheRules().
            const QString rules = QLivrey(metrics(), p).toString().chopped(expectedRaw(p).size());
            _rendered.insert(paletteName, {rules, StyleSheet::parse(rules)});
        }
        // The names refer into the cached entry, so nothing may be inserted into the hash while
        // they are in use.
        const auto &[rules, sheet] = *_rendered.constFind(paletteName);
        // find() gives null for a selector the sheet lacks, so the check below must come before
        // the value is read.
        const StyleRule *rule = sheet.find(selector);
        QVERIFY(rule);
        QCOMPARE(rule->value(property), value);
        // Set once, even where the base sheet had set it before.
        QCOMPARE(propertyLines(rules, selector, property), 1);
    }

    void rawTextFollowsTheRules_data()
    {
        QTest::addColumn<QString>("paletteName");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }

    void rawTextFollowsTheRules()
    {
        QFETCH(QString, paletteName);
        const Palette p = palette(paletteName);
        const QString text = QLivrey(metrics(), p).toString();
        const QString raw = expectedRaw(p);
        // With a tail that is shorter, longer or in another order, this comparison fails before
        // the cut below is trusted.
        QCOMPARE(text.right(raw.size()), raw);
        // Everything before it is the rendered model: it reads back to itself, and
        // holds no property hand-over.
        const QString rules = text.chopped(raw.size());
        QCOMPARE(StyleSheet::parse(rules).toString(), rules);
        QVERIFY(!rules.contains(u"qproperty-"_s));
    }

    void sectionsReplaceBaseValuesAndAddTheirOwnRules()
    {
        const Palette p = Palette::light();
        // Built from the same palette as the full sheet, so a differing value comes from a section
        // and not from another theme.
        const StyleSheet base = StyleSheet::parse(baseStyleSheet(p));
        const StyleSheet sheet
            = StyleSheet::parse(QLivrey(metrics(), p).toString().chopped(expectedRaw(p).size()));

        // A selector the base sheet lacks carries exactly the section's properties, in
        // order; one it has keeps its place and its other properties.
        QList<std::pair<QString, QList<std::pair<QString, QString>>>> bySelector;
        for (const Triple &t : sectionRules(p, metrics().height())) {
            // A new group starts whenever the selector changes. Triples of one selector that were
            // not adjacent would form two groups, and the exact comparison for new selectors would
            // then fail.
            if (bySelector.isEmpty() || bySelector.last().first != t.selector)
                bySelector.append({t.selector, {}});
            bySelector.last().second.append({t.property, t.value});
        }
        // Counts base values that a section changed. Without it the test could pass on two sheets
        // that hardly overlap.
        int replaced = 0;
        for (const auto &[selector, properties] : bySelector) {
            if (const StyleRule *before = base.find(selector)) {
                // An equal index shows that setting properties on an existing rule did not move it
                // to the end.
                QCOMPARE(sheet.selectors().indexOf(selector), base.selectors().indexOf(selector));
                for (const auto &[property, value] : before->properties()) {
                    // Each base property must survive, whether or not its value changed. The
                    // comparison below adds 1 for a changed value and 0 for an equal one.
                    QVERIFY(sheet.find(selector)->contains(property));
                    replaced += before->value(property) != sheet.find(selector)->value(property);
                }
            } else {
                // The lists are compared whole, so an extra property or a different order fails as
                // well.
                QCOMPARE(sheet.find(selector)->properties(), properties);
            }
        }
        QVERIFY2(replaced >= 5, "the base sheet shares few properties with the sections");
        QCOMPARE(sheet.find(u"QToolBar#left-tool-bar")->properties().size(), 4);
        QCOMPARE(base.find(u"QToolButton")->value(u"background-color"), p.COLOR_BACKGROUND_3);
        // A worked case of a replacement: COLOR_BACKGROUND_3 in the base sheet, transparent in the
        // finished one.
        QCOMPARE(sheet.find(u"QToolButton")->value(u"background-color"), u"transparent"_s);
        // Every rule of the base sheet is still there, before the sections' new ones.
        QCOMPARE(sheet.selectors().mid(0, base.size()), base.selectors());
    }

    void tiesGoToTheRuleCreatedLater()
    {
        const QString text = QLivrey(metrics(), Palette::light()).toString();
        // The leading line break keeps the match to whole selectors, as in propertyLines(). A rule
        // at the very start of the text would not be found.
        auto at = [&text](const QString &selector) { return text.indexOf(u'\n' + selector + u" {\n"_s); };
        // A missing rule gives -1, which would pass the less-than check below, so its presence is
        // checked first.
        QVERIFY(at(u"QToolBar QToolButton"_s) >= 0);
        // Both selectors name two types and weigh the same, so the later rule decides for a button
        // that matches both.
        QVERIFY(at(u"QToolBar QToolButton"_s) < at(u"varnel--QViewToolBar QToolButton"_s));
        QVERIFY(at(u"varnel--QFieldrix varnel--LineEditButton:hover"_s) >= 0);
        QVERIFY(at(u"varnel--QFieldrix varnel--LineEditButton:hover"_s)
                < at(u"varnel--QFieldrix varnel--ClearButton:hover"_s));
    }

    void textIsFixedOnceBuilt()
    {
        // Stays alive while the dark sheet is built, so that its text can be compared again
        // afterwards.
        const QLivrey light(metrics(), Palette::light());
        const QString first = light.toString();
        QCOMPARE(light.toString(), first);
        const QLivrey dark(metrics(), Palette::dark());
        QVERIFY(dark.toString() != first);
        QCOMPARE(light.toString(), first);

        QFont bigger;
        bigger.setPixelSize(30);
        // Several rules take the font height, so a larger font alone has to change the text.
        QVERIFY(QLivrey(QFontMetrics(bigger), Palette::light()).toString() != first);
    }

    void unreadablePaletteEntriesFailTheBuild_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("missing");
        // Clears each listed entry in turn, so an entry that the build stopped checking shows up
        // as a row of its own.
        for (int i = 0; i < int(std::size(PALETTE_ENTRIES)); ++i)
            QTest::addRow("%s empty", qPrintable(PALETTE_ENTRY_NAMES[i])) << i << QString() << true;
        // Five hex digits are not a colour form that QColor reads.
        QTest::newRow("COLOR_ACCENT_3 not a colour") << 9 << u"#12345"_s << false;
        // Begins with a colour name, but the rest would close the declaration and the rule if it
        // reached the sheet.
        QTest::newRow("COLOR_TEXT_2 not a colour") << 6 << u"red; }"_s << false;
    }

    void unreadablePaletteEntriesFailTheBuild()
    {
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(bool, missing);
        Palette p = Palette::dark();
        // The index selects a member pointer, so just this one field of the dark palette changes
        // and the others stay readable.
        p.*PALETTE_ENTRIES[entry] = text;
        if (missing) {
            try {
                // Caught by hand, not with the macro, because the message has to be compared too.
                // If nothing is thrown, QFAIL ends the test.
                QLivrey(metrics(), p);
                QFAIL("no KeyError");
            } catch (const KeyError &error) {
                QCOMPARE(error.message(), PALETTE_ENTRY_NAMES[entry]);
            }
        } else {
            QVERIFY_THROWS_EXCEPTION(ValueError, QLivrey(metrics(), p));
        }
    }

    void cascadingListsRulesStayOutOfTheSheet()
    {
        // The derived class only makes the section callable from here; the sheet itself is built
        // by the inherited constructor.
        SectionCaller livrey(metrics(), Palette::light());
        QVERIFY(!livrey.toString().contains(u"QCascadingListsWidget"_s));

        StyleSheet own;
        // The section writes into the sheet it is given. An empty one therefore ends up with its
        // two rules and nothing else, in the order they were set.
        livrey._QCascadingListsWidget(own, Palette::light(), metrics());
        QCOMPARE(own.toString(),
                 u"varnel--QCascadingListsWidget #toolbar {\n    border: none;\n"
                 u"    background-color: transparent;\n}\n"
                 u"varnel--QCascadingListsWidget #list-widget {\n    border: none;\n"
                 u"    background-color: transparent;\n}\n"_s);
        // Checked again after the call, since the section ran on this object but must not have
        // changed its finished text.
        QVERIFY(!livrey.toString().contains(u"QCascadingListsWidget"_s));
    }

    void libraryClassSelectors()
    {
        // The name built from plain text must equal the one taken from the real class, with "--"
        // in place of "::".
        QCOMPARE(libraryStyleSheetClassName(u"MenuActionListWidget"),
                 styleSheetClassName(&MenuActionListWidget::staticMetaObject));
        QCOMPARE(libraryStyleSheetClassName(u"Tab"), u"varnel--Tab"_s);
        // Refused here are an empty name, one already qualified, and names with a space, a brace
        // or a leading digit.
        for (const QString &bad : {QString(), u"varnel::Tab"_s, u"Tab Strip"_s, u"Tab{"_s, u"1Tab"_s})
            QVERIFY_THROWS_EXCEPTION(ValueError, libraryStyleSheetClassName(bad));
    }

    void baseSheetCoversTheCommonWidgets()
    {
        for (const Palette &p : {Palette::light(), Palette::dark()}) {
            const QString text = baseStyleSheet(p);
            // A "{COLOR_" left in the text would be a placeholder that no palette value replaced.
            QVERIFY(!text.contains(u"{COLOR_"_s));
            const StyleSheet base = StyleSheet::parse(text);
            for (const QString &selector : {u"QWidget"_s,
                                            u"QPushButton"_s,
                                            u"QToolButton"_s,
                                            u"QLineEdit"_s,
                                            u"QComboBox"_s,
                                            u"QAbstractSpinBox"_s,
                                            u"QCheckBox, QRadioButton"_s,
                                            u"QMenu"_s,
                                            u"QMenuBar"_s,
                                            u"QToolBar"_s,
                                            u"QToolTip"_s,
                                            u"QAbstractItemView"_s,
                                            u"QHeaderView::section"_s,
                                            u"QScrollBar:vertical"_s,
                                            u"QSlider::groove:horizontal"_s,
                                            u"QProgressBar"_s,
                                            u"QTabBar::tab"_s,
                                            u"QGroupBox"_s,
                                            u"QSplitter::handle"_s,
                                            u"QDockWidget"_s,
                                            u"QPlainTextEdit"_s,
                                            u"QTextEdit"_s}) {
                QVERIFY2(base.contains(selector), qPrintable(selector));
            }
            QCOMPARE(base.find(u"QWidget")->value(u"background-color"), p.COLOR_BACKGROUND_1);
            // The images it draws with ship with the library.
            const QRegularExpression url(u"url\\(\"([^\"]+)\"\\)"_s);
            // Counted because the loop below passes without checking anything when the pattern
            // finds no match.
            int images = 0;
            for (const QRegularExpressionMatch &match : url.globalMatch(text)) {
                // The captured text is the path between the quotes. QImage is null when the file
                // is absent or cannot be decoded.
                QVERIFY2(!QImage(match.captured(1)).isNull(), qPrintable(match.captured(1)));
                ++images;
            }
            QVERIFY(images > 0);
        }
        Palette broken = Palette::light();
        // COLOR_TEXT_1 is not among PALETTE_ENTRIES, so its check is made here, directly on the
        // base sheet.
        broken.COLOR_TEXT_1 = u"no colour"_s;
        QVERIFY_THROWS_EXCEPTION(ValueError, baseStyleSheet(broken));
    }
};

// Supplies the application object, which must exist before metrics() can create fonts.
QTEST_MAIN(TestLivrey)
#include "tst_livrey.moc"
