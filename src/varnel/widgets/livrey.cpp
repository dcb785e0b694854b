/*
 * Turns a palette and the height of a font into the text of one style sheet. The constructor
 * parses the base sheet for the palette into _qss and then runs its sections in turn; each takes
 * the shared sheet, writes entries under its own selectors or appends a block of "qproperty-"
 * colours to _raw, or does both. toString() renders the entries and joins the raw text to them. No
 * two sections that run write the same selector, so none replaces another's entry, but a broad
 * selector of one and a narrow selector of another can match the same widget, and the cascade then
 * decides.
 */
#include "varnel/widgets/livrey.h"

#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylehelpers.h"

namespace varnel {

using namespace Qt::StringLiterals;

namespace {

// Selector text of one of the library's classes; Qt's own classes are written as
// they stand.
QString ours(QStringView className)
{
    // The namespaced form keeps a library class apart from a Qt class of the same name: rules for
    // the library's QToolTip leave Qt's own QToolTip alone.
    return libraryStyleSheetClassName(className);
}

// Both kinds of text edit: borderless and square in and out of focus, on their own
// background.
void setTextEditRules(StyleSheet &qss, const QString &edit, const QString &background)
{
    // The type selector also matches subclasses, so an edit derived from this class gets the same
    // look.
    qss[edit].setValues({
        {u"border-radius"_s, u"0px"},
        {u"border"_s, u"none"},
        {u"background-color"_s, background},
    });
    // One of the two states holds at any time, and a selector with a state outranks the plain one,
    // so the border has to be switched off here as well. The background is not repeated: the rule
    // above still supplies it.
    for (const QString &selector : {edit + u":focus"_s, edit + u":!focus"_s}) {
        qss[selector].setValues({
            {u"border-radius"_s, u"0px"},
            {u"border"_s, u"none"},
        });
    }
}

// Main-window separators and splitter handles alike: a plain line 2 pixels across.
void setDividerRules(StyleSheet &qss, const QString &divider)
{
    // For a splitter, ":horizontal" means that the panes lie side by side. Its handle is then an
    // upright line, whose thickness is the width; in the vertical case below it is the height.
    qss[divider + u":horizontal"_s].setValues({
        {u"width"_s, u"2px"},
        {u"margin"_s, u"0px"},
        {u"image"_s, u"none"},
    });
    qss[divider + u":vertical"_s].setValues({
        {u"height"_s, u"2px"},
        {u"margin"_s, u"0px"},
        {u"image"_s, u"none"},
    });
}

// Gives a length with its unit, as in "1px" for 1, for values that are put together as text, such
// as the border shorthand.
QString px(int pixels)
{
    return QString::number(pixels) + u"px"_s;
}

} // namespace

// _qss is filled from the base sheet in the initializer list, before the body runs, because every
// section needs the parsed sheet to write into. The order of the calls also fixes the order of the
// blocks in _raw.
QLivrey::QLivrey(const QFontMetrics &fm, const Palette &palette)
    : _fm(fm)
    , _qss(StyleSheet::parse(baseStyleSheet(palette)))
{
    _QWindow(_qss, palette, fm);
    _QGadgetkey(_qss, palette, fm);
    _QTrailtag(_qss, palette, fm);
    _QToolBar(_qss, palette, fm);
    _QPressknob(_qss, palette, fm);
    _QToolTip(_qss, palette, fm);
    _QAbstractScrollArea(_qss, palette, fm);
    _QScrollBar(_qss, palette, fm);
    _QInfoBadge(_qss, palette, fm);
    _QFieldrix(_qss, palette, fm);
    _QPlainTextEdit(_qss, palette, fm);
    _QTextEdit(_qss, palette, fm);
    _QSplitter(_qss, palette, fm);
    _QStackedWidget_QTree_QTable_QList_QColumnView(_qss, palette, fm);
    _QViewToolBar(_qss, palette, fm);
    _QTabBarEx(_qss, palette, fm);
    _QFolimark(_qss, palette, fm);
    _QStateToolTip(_qss, palette, fm);
    _QOrbilist(_qss, palette, fm);
}

// Rendered anew on each call; nothing is cached, and neither part is changed.
QString QLivrey::toString() const
{
    return _qss.toString() + _raw;
}

void QLivrey::_QWindow(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    // Both states stand in one selector list, which serves as a single entry of the sheet, so
    // hovering over a separator doesn't change its colour.
    qss[u"QMainWindow::separator, QMainWindow::separator:hover"_s].setValues({
        {u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)},
        {u"border"_s, u"none"},
        {u"spacing"_s, u"0px"},
        {u"padding"_s, u"0px"},
        {u"margin"_s, u"0px"},
    });
    // The thickness depends on the direction and therefore needs selectors of its own, beside the
    // shared entry above.
    setDividerRules(qss, u"QMainWindow::separator"_s);
    qss[u"QDockWidget"_s].setValues({
        {u"outline"_s, u"none"},
        {u"border"_s, u"none"},
        {u"border-radius"_s, u"0"},
    });
    qss[u"QDockWidget::title"_s].setValues({
        {u"padding"_s, u"0"},
        {u"spacing"_s, u"0"},
    });
}

void QLivrey::_QGadgetkey(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm)
{
    // Width and height come from the same sum, so the button is square and grows with the font.
    qss[u"QToolBar QToolButton"_s].setValues({
        {u"height"_s, fm.height() + Q_PADDING_EXTREME_SMALL},
        {u"width"_s, fm.height() + Q_PADDING_EXTREME_SMALL},
        {u"background-color"_s, u"transparent"},
    });
    qss[u"QToolButton"_s].setValues({{u"background-color"_s, u"transparent"}});
    qss[u"QToolButton:disabled"_s].setValues({{u"background-color"_s, u"transparent"}});
    // A checked button keeps its fill whatever else is true of it. The pairs are needed because
    // ":checked" alone ranks no higher than ":hover" or ":disabled"; with two states,
    // ":checked:hover" outranks ":hover" and the lighter hover fill can't replace the checked one.
    for (const QString &selector :
         {u"QToolButton:checked"_s, u"QToolButton:checked:disabled"_s, u"QToolButton:checked:hover"_s,
          u"QToolButton:checked:pressed"_s, u"QToolButton:checked:selected"_s}) {
        qss[selector].setValues(
            {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)}});
    }
    // One state outranks any number of bare class names, so this fill also shows on buttons in a
    // tool bar, although "QToolBar QToolButton" asks for a transparent background.
    qss[u"QToolButton:hover"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_3)}});
    qss[u"QToolButton:pressed"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)}});
    qss[u"QToolButton:selected"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)}});
}

void QLivrey::_QTrailtag(StyleSheet &, const Palette &palette, const QFontMetrics &)
{
    // The colour goes to a property of the widget instead of a rule, so only _raw changes. The
    // block ends with a line break, which lets the next section append its own directly.
    _raw += ours(u"QTrailtag") + u" { \n  qproperty-textColor: "_s
        + paletteColor(palette, &Palette::COLOR_TEXT_2) + u"; \n} \n"_s;
}

void QLivrey::_QToolBar(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm)
{
    // The line on the one side where a tool bar meets the rest of the window: right for the left
    // bar, left for the right bar, bottom for the top bar. It captures the palette by reference
    // and must not outlive this call.
    const auto edge
        = [&palette] { return u"2px solid "_s + paletteColor(palette, &Palette::COLOR_BACKGROUND_4); };
    qss[u"QMainWindow QToolBar"_s].setValues({
        {u"padding"_s, u"2px"},
        {u"background-color"_s, u"transparent"},
    });
    // Repeats the values of the enabled bar, so that a disabled one keeps the same padding and
    // background.
    qss[u"QMainWindow QToolBar:disabled"_s].setValues({
        {u"padding"_s, u"2px"},
        {u"background-color"_s, u"transparent"},
    });
    qss[u"QMainWindow QToolBar QToolButton"_s].setValues({{u"margin"_s, u"6px"}});
    // Matched by object name: a tool bar gets its dividing line only if its objectName is exactly
    // this text, and the same goes for the two bars below.
    qss[u"QToolBar#left-tool-bar"_s].setValues({
        {u"border-left"_s, u"0"},
        {u"border-top"_s, u"0"},
        {u"border-right"_s, edge()},
        {u"border-bottom"_s, u"0"},
    });
    qss[u"QToolBar#right-tool-bar"_s].setValues({
        {u"border-left"_s, edge()},
        {u"border-top"_s, u"0"},
        {u"border-right"_s, u"0"},
        {u"border-bottom"_s, u"0"},
    });
    qss[u"QToolBar#top-tool-bar"_s].setValues({
        {u"border-left"_s, u"0"},
        {u"border-top"_s, u"0"},
        {u"border-right"_s, u"0"},
        {u"border-bottom"_s, edge()},
    });
    // Labels are transparent so that they show the background of the bar they lie on.
    qss[u"QToolBar QLabel"_s].setValues({
        {u"height"_s, fm.height()},
        {u"background-color"_s, u"transparent"},
    });
}

void QLivrey::_QPressknob(StyleSheet &qss, const Palette &, const QFontMetrics &)
{
    // The vertical and horizontal padding come from different constants, so each side is written
    // out. No colours are set here, which leaves them to the other rules for push buttons.
    qss[u"QPushButton"_s].setValues({
        {u"padding-top"_s, Q_PADDING_EXTREME_SMALL},
        {u"padding-bottom"_s, Q_PADDING_EXTREME_SMALL},
        {u"padding-left"_s, Q_PADDING_MEDIUM},
        {u"padding-right"_s, Q_PADDING_MEDIUM},
    });
}

void QLivrey::_QToolTip(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    const QString tip = ours(u"QToolTip");
    // The tip itself stays transparent and the frame belongs to its child named
    // "tooltip-container"; a fill here would show in the corners outside the rounded border.
    qss[tip].setValues({{u"background-color"_s, u"transparent"}});
    qss[tip + u" #tooltip-container"_s].setValues({
        {u"border"_s,
         px(Q_BORDER_THIN_LINE_WIDTH) + u" solid "_s + paletteColor(palette, &Palette::COLOR_BACKGROUND_6)},
        {u"border-radius"_s, px(Q_BORDER_TIP_RADIUS)},
    });
    qss[tip + u" QLabel"_s].setValues({{u"background-color"_s, u"transparent"}});

    // Colours for shortcut text are handed over as properties, one for each state, and so bypass
    // the rules in qss.
    _raw += tip + u" { \n  qproperty-shortcutTextColorEnabled: "_s
        + paletteColor(palette, &Palette::COLOR_TEXT_4) + u"; \n  qproperty-shortcutTextColorDisabled:"_s
        + paletteColor(palette, &Palette::COLOR_BACKGROUND_5) + u"; \n} \n"_s;
}

void QLivrey::_QAbstractScrollArea(StyleSheet &qss, const Palette &, const QFontMetrics &)
{
    // Text edits and item views inherit from this class, so this is their common ground; the
    // sections for them repeat the border settings under narrower selectors.
    qss[u"QAbstractScrollArea"_s].setValues({
        {u"border"_s, u"none"},
        {u"border-radius"_s, u"0px"},
        {u"padding"_s, u"0px"},
    });
}

void QLivrey::_QScrollBar(StyleSheet &, const Palette &palette, const QFontMetrics &)
{
    // Handle and groove are separate classes and need a block each. Both are appended in one
    // expression, and qss is not touched.
    _raw += ours(u"QScrollBarHandle") + u" { \n  qproperty-handleColor: "_s
        + paletteColor(palette, &Palette::COLOR_BACKGROUND_4) + u"; \n} \n"_s + ours(u"QScrollBarGroove")
        + u" { \n  qproperty-grooveColor: "_s + paletteColor(palette, &Palette::COLOR_BACKGROUND_2)
        + u"; \n} \n"_s;
}

void QLivrey::_QInfoBadge(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    const QString badge = ours(u"QInfoBadge");
    qss[badge].setValues({{u"color"_s, u"white"}});

    // Only the attention colour follows the palette; the other four are fixed and look the same
    // under every palette. The adjacent literals join into one string before the suffix applies.
    _raw += badge
        + u" { \n  qproperty-informationColor: #8a8a8a; \n  qproperty-successColor: #0f7b0f; \n"
          u"  qproperty-attentionColor: "_s
        + paletteColor(palette, &Palette::COLOR_ACCENT_3)
        + u"; \n  qproperty-warningColor: #9d5e00; \n  qproperty-errorColor: #c42a1c; \n} \n"_s;
}

void QLivrey::_QFieldrix(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm)
{
    const QString field = ours(u"QFieldrix");
    const QString button = field + u' ' + ours(u"LineEditButton");
    // Equal minimum and maximum heights fix the height of the field: with a font height of 16 both
    // are 16 + Q_PADDING_MEDIUM.
    qss[field].setValues({
        {u"min-height"_s, fm.height() + Q_PADDING_MEDIUM},
        {u"max-height"_s, fm.height() + Q_PADDING_MEDIUM},
        {u"border-width"_s, u"0px"},
        {u"border-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)},
    });
    // The border width stays 0 in these states too, so the sheet draws no border of its own; the
    // colours for a focused or invalid field go to the widget through the raw block at the end.
    for (const QString &selector : {field + u":hover"_s, field + u":focus"_s}) {
        qss[selector].setValues({
            {u"border-width"_s, u"0px"},
            {u"border-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)},
        });
    }
    qss[button].setValues({
        {u"background-color"_s, u"transparent"},
        {u"height"_s, fm.height()},
        {u"width"_s, fm.height()},
    });
    qss[button + u":hover"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_3)}});
    qss[button + u":pressed"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)}});
    qss[button + u":checked"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_ACCENT_2)}});
    // Needs both states: a checked button under the mouse also matches ":hover", whose neutral
    // fill would otherwise compete with the accent colour.
    qss[button + u":checked:hover"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_ACCENT_3)}});
    qss[button + u":disabled"_s].setValues({{u"background-color"_s, u"transparent"}});
    // The clear button gets no fill under the mouse, unlike the LineEditButton above.
    qss[field + u' ' + ours(u"ClearButton") + u":hover"_s].setValues(
        {{u"background-color"_s, u"transparent"}});

    _raw += field + u" { \n  qproperty-focusedBorderColor: "_s
        + paletteColor(palette, &Palette::COLOR_ACCENT_3)
        + u"; \n  qproperty-invalidBorderColor: #E05C5C; \n  qproperty-invalidFocusedBorderColor: #FF7070; \n} \n"_s;
}

void QLivrey::_QPlainTextEdit(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    // The two kinds of text edit share all their rules and differ only in the palette entry for
    // the background: COLOR_BACKGROUND_2 here, COLOR_BACKGROUND_1 for QTextEdit.
    setTextEditRules(qss, u"QPlainTextEdit"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_2));
}

void QLivrey::_QTextEdit(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    setTextEditRules(qss, u"QTextEdit"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_1));
}

void QLivrey::_QSplitter(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    qss[u"QSplitter"_s].setValues({
        {u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_1)},
        {u"border"_s, u"none"},
        {u"spacing"_s, u"0px"},
        {u"padding"_s, u"0px"},
        {u"margin"_s, u"0px"},
    });
    // The handle takes a different palette entry from the splitter behind it, which is what makes
    // the thin line visible.
    qss[u"QSplitter::handle, QSplitter::handle:hover"_s].setValues({
        {u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_4)},
        {u"border"_s, u"none"},
        {u"padding"_s, u"0px"},
        {u"margin"_s, u"0px"},
    });
    setDividerRules(qss, u"QSplitter::handle"_s);
}

void QLivrey::_QStackedWidget_QTree_QTable_QList_QColumnView(StyleSheet &qss, const Palette &,
                                                             const QFontMetrics &)
{
    // The third string is a whole selector list used as one entry. It names the focused views as
    // well, because a rule with ":focus" would outrank one without it.
    for (const QString &selector :
         {u"QStackedWidget"_s, u"QAbstractItemView"_s,
          u"QTreeView, QListView, QTableView, QColumnView,QTreeView:focus, QListView:focus, "
          u"QTableView:focus, QColumnView:focus"_s}) {
        qss[selector].setValues({
            {u"padding"_s, u"0"},
            {u"border"_s, u"none"},
            {u"border-radius"_s, u"0"},
        });
    }
    qss[u"QTreeView::branch"_s].setValues({{u"background"_s, u"transparent"}});
    // Each combination of branch states is written out, since a selector naming more states
    // outranks a shorter one; a single plain rule would not clear a border image set for one of
    // them.
    for (const QString &selector : {
             u"QTreeView::branch:has-siblings:!adjoins-item"_s,
             u"QTreeView::branch:has-siblings:adjoins-item"_s,
             u"QTreeView::branch:!has-children:!has-siblings:adjoins-item"_s,
             u"QTreeView::branch:has-children:!has-siblings:closed"_s,
             u"QTreeView::branch:closed:has-children"_s,
             u"QTreeView::branch:open:has-children"_s,
             u"QTreeView::branch:open:has-children:!has-siblings"_s,
         }) {
        qss[selector].setValues({{u"border-image"_s, u"none"}});
    }
}

void QLivrey::_QViewToolBar(StyleSheet &qss, const Palette &, const QFontMetrics &fm)
{
    const QString bar = ours(u"QViewToolBar");
    qss[bar].setValues({{u"border"_s, u"none"}});
    // Square like the buttons of other tool bars, but without the extra padding, so a button is
    // exactly one line of text high.
    qss[bar + u" QToolButton"_s].setValues({
        {u"height"_s, fm.height()},
        {u"width"_s, fm.height()},
    });
}

void QLivrey::_QTabBarEx(StyleSheet &qss, const Palette &, const QFontMetrics &)
{
    const QString bar = ours(u"QTabBarEx");
    qss[bar].setValues({
        {u"padding"_s, u"0px"},
        {u"border-radius"_s, u"0px"},
    });
    // The inner Tab and TabStrip widgets are squared off along with the bar, in and out of focus.
    for (const QString &selector :
         {bar + u":focus"_s, bar + u":!focus"_s, bar + u' ' + ours(u"Tab"), bar + u' ' + ours(u"TabStrip")}) {
        qss[selector].setValues({{u"border-radius"_s, u"0px"}});
    }
    // This colour is fixed and does not follow the palette.
    qss[bar + u" #place-holder"_s].setValues({
        {u"border-radius"_s, u"0px"},
        {u"background-color"_s, u"#6DBAF9"},
    });
    qss[bar + u" QToolButton"_s].setValues({{u"background-color"_s, u"transparent"}});
    // The plain rule above is not enough: "QToolButton:hover" outranks it by its state and would
    // fill the button. With the state added, this selector outranks the general one.
    qss[bar + u" QToolButton:hover"_s].setValues({{u"background-color"_s, u"transparent"}});
}

void QLivrey::_QFolimark(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    const QString tabs = ours(u"QFolimark");
    qss[tabs].setValues({{u"border-radius"_s, u"0px"}});
    qss[tabs + u" #corner-widget"_s].setValues({{u"border-radius"_s, u"0px"}});
    // Only the top side has a line, in the width and colour of the tool bar edges, to divide the
    // pages from what lies above them.
    qss[tabs + u" #stack-widget"_s].setValues({
        {u"border-radius"_s, u"0px"},
        {u"border-top"_s, u"2px solid "_s + paletteColor(palette, &Palette::COLOR_BACKGROUND_4)},
    });
}

void QLivrey::_QStateToolTip(StyleSheet &qss, const Palette &palette, const QFontMetrics &)
{
    const QString tip = ours(u"QStateToolTip");
    const QString close = tip + u' ' + ours(u"CloseButton");
    // Here the tip paints its own background and frame, unlike the library's QToolTip, which
    // leaves its frame to a child. Labels and close button are transparent so that this background
    // shows through.
    qss[tip].setValues({
        {u"background-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_3)},
        {u"border-width"_s, px(Q_BORDER_THIN_LINE_WIDTH)},
        {u"border-radius"_s, px(Q_BORDER_WINDOW_RADIUS)},
        {u"border-style"_s, u"solid"},
        {u"border-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_6)},
    });
    qss[tip + u" QLabel"_s].setValues({{u"background-color"_s, u"transparent"}});
    qss[close].setValues({{u"background-color"_s, u"transparent"}});
    qss[close + u":hover"_s].setValues({{u"background-color"_s, u"transparent"}});
}

void QLivrey::_QOrbilist(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm)
{
    const QString list = ours(u"MenuActionListWidget");
    // The menu itself is invisible; the frame the user sees belongs to the list inside it.
    qss[ours(u"QOrbilist")].setValues({
        {u"background-color"_s, u"transparent"},
        {u"border"_s, u"none"},
    });
    // Focus is part of the same entry, so the frame stays the same when the list gains or loses
    // it.
    qss[list + u", "_s + list + u":focus"_s].setValues({
        {u"border-width"_s, px(Q_BORDER_THIN_LINE_WIDTH)},
        {u"border-radius"_s, px(Q_BORDER_WINDOW_RADIUS)},
        {u"border-style"_s, u"solid"},
        {u"border-color"_s, paletteColor(palette, &Palette::COLOR_BACKGROUND_6)},
    });
    qss[list + u"::item"_s].setValues({
        {u"border-width"_s, u"0px"},
        {u"border-radius"_s, px(Q_BORDER_TIP_RADIUS)},
    });
    // The property is read from the list, not from an item, so all rows are indented together and
    // their texts stay aligned. The indent is one line height plus a gap: 16 + Q_SPACING_SMALL for
    // a font height of 16. Qt does not re-evaluate such a selector by itself when the property
    // changes later; the widget has to be polished again.
    qss[list + u"[checkable=true]::item"_s].setValues({{u"padding-left"_s, fm.height() + Q_SPACING_SMALL}});
    // Naming ":!active" keeps the selected row in the accent colour while the menu's window is not
    // the active one.
    qss[list + u"::item:selected:!active, "_s + list + u"::item:selected"_s].setValues(
        {{u"background-color"_s, paletteColor(palette, &Palette::COLOR_ACCENT_2)}});

    // The separator takes the same palette entry as the frame, so both lines look alike.
    _raw += list + u" { \n  qproperty-separatorColor: "_s
        + paletteColor(palette, &Palette::COLOR_BACKGROUND_6)
        + u"; \n  qproperty-shortcutTextColorEnabled: "_s + paletteColor(palette, &Palette::COLOR_TEXT_2)
        + u"; \n  qproperty-shortcutTextColorDisabled:"_s
        + paletteColor(palette, &Palette::COLOR_BACKGROUND_5) + u"; \n} \n"_s;
}

void QLivrey::_QCascadingListsWidget(StyleSheet &qss, const Palette &, const QFontMetrics &)
{
    const QString lists = ours(u"QCascadingListsWidget");
    // Both children are found by object name anywhere below the lists widget, and being
    // transparent they show its background.
    for (const QString &selector : {lists + u" #toolbar"_s, lists + u" #list-widget"_s}) {
        qss[selector].setValues({
            {u"border"_s, u"none"},
            {u"background-color"_s, u"transparent"},
        });
    }
}

} // namespace varnel
