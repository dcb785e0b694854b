/*
 * Builds a Qt style sheet by filling a palette's colours into a fixed template. baseStyleSheet()
 * passes BASE_SHEET to expand(), which copies the text and replaces each {COLOR_...} placeholder
 * with what paletteColor() returns for it. PALETTE_ENTRIES serves both steps: expand() searches it
 * by name to find the Palette member, and paletteColor() searches it by member to find the name
 * for its errors. Colours are checked during the expansion, so an empty or invalid one that the
 * sheet uses raises an exception and no partly filled sheet is returned.
 */
#include "varnel/widgets/basestylesheet.h"

#include "varnel/errors.h"

#include <QColor>

namespace varnel {

namespace {

// Pairs a Palette field with its spelling in the style sheet. C++ cannot look a field up by its
// name at run time, so this pair is what lets a placeholder's text lead to a field, and a field
// lead back to a name that can be shown in an error.
struct PaletteEntry
{
    // A pointer to member, not to a string: it names the field without tying the row to one
    // Palette object, so the same constant table works for whichever palette is passed in.
    QString Palette::*member;
    QLatin1StringView name;
};

// One row for each colour that a placeholder may name. The name must match the placeholder's text
// exactly, case included, and must stand beside the field of the same name, since a crossed pair
// would compile and silently swap colours. The order of rows does not matter, because both
// searches go through the table from the start. A new placeholder in BASE_SHEET needs its row here
// first, or expand() will not find it.
const PaletteEntry PALETTE_ENTRIES[] = {
    {&Palette::COLOR_BACKGROUND_1, QLatin1StringView("COLOR_BACKGROUND_1")},
    {&Palette::COLOR_BACKGROUND_2, QLatin1StringView("COLOR_BACKGROUND_2")},
    {&Palette::COLOR_BACKGROUND_3, QLatin1StringView("COLOR_BACKGROUND_3")},
    {&Palette::COLOR_BACKGROUND_4, QLatin1StringView("COLOR_BACKGROUND_4")},
    {&Palette::COLOR_BACKGROUND_5, QLatin1StringView("COLOR_BACKGROUND_5")},
    {&Palette::COLOR_BACKGROUND_6, QLatin1StringView("COLOR_BACKGROUND_6")},
    {&Palette::COLOR_TEXT_1, QLatin1StringView("COLOR_TEXT_1")},
    {&Palette::COLOR_TEXT_2, QLatin1StringView("COLOR_TEXT_2")},
    {&Palette::COLOR_TEXT_3, QLatin1StringView("COLOR_TEXT_3")},
    {&Palette::COLOR_TEXT_4, QLatin1StringView("COLOR_TEXT_4")},
    {&Palette::COLOR_ACCENT_1, QLatin1StringView("COLOR_ACCENT_1")},
    {&Palette::COLOR_ACCENT_2, QLatin1StringView("COLOR_ACCENT_2")},
    {&Palette::COLOR_ACCENT_3, QLatin1StringView("COLOR_ACCENT_3")},
};

// Written as a Qt style sheet; each {COLOR_...} stands for that palette entry's colour.
// Selectors that the application style sheet refines are spelled here exactly as it
// spells them, so that its values replace these in place.
const char16_t BASE_SHEET[] = uR"qss(
/* Windows, frames and labels */

QWidget {
    background-color: {COLOR_BACKGROUND_1};
    color: {COLOR_TEXT_1};
    selection-background-color: {COLOR_ACCENT_2};
    selection-color: {COLOR_TEXT_1};
    outline: 0;
}

QWidget:disabled {
    color: {COLOR_TEXT_4};
    selection-background-color: {COLOR_BACKGROUND_4};
}

QMainWindow::separator, QMainWindow::separator:hover {
    background-color: {COLOR_BACKGROUND_3};
    border: 0px;
    spacing: 0px;
}

QMainWindow::separator:horizontal {
    width: 4px;
}

QMainWindow::separator:vertical {
    height: 4px;
}

QFrame[frameShape="4"] {
    border: none;
    background-color: {COLOR_BACKGROUND_4};
    max-height: 1px;
}

QFrame[frameShape="5"] {
    border: none;
    background-color: {COLOR_BACKGROUND_4};
    max-width: 1px;
}

QLabel {
    background-color: transparent;
    border: none;
}

QLabel:disabled {
    color: {COLOR_TEXT_4};
}

QStatusBar {
    background-color: {COLOR_BACKGROUND_2};
    border-top: 1px solid {COLOR_BACKGROUND_4};
}

QStatusBar QLabel {
    background-color: transparent;
}

QSizeGrip {
    background-color: transparent;
    width: 12px;
    height: 12px;
}

/* Tool tips of Qt's own */

QToolTip {
    background-color: {COLOR_BACKGROUND_2};
    color: {COLOR_TEXT_1};
    border: 1px solid {COLOR_BACKGROUND_6};
    border-radius: 4px;
    padding: 2px 4px;
}

/* Buttons */

QPushButton {
    background-color: {COLOR_BACKGROUND_3};
    color: {COLOR_TEXT_1};
    border: 1px solid {COLOR_BACKGROUND_5};
    border-radius: 4px;
    padding: 3px 10px;
    min-height: 16px;
}

QPushButton:hover {
    background-color: {COLOR_BACKGROUND_4};
}

QPushButton:pressed, QPushButton:checked {
    background-color: {COLOR_BACKGROUND_5};
}

QPushButton:default {
    border: 1px solid {COLOR_ACCENT_3};
}

QPushButton:disabled {
    background-color: {COLOR_BACKGROUND_2};
    color: {COLOR_TEXT_4};
    border: 1px solid {COLOR_BACKGROUND_4};
}

QPushButton::menu-indicator {
    subcontrol-origin: padding;
    subcontrol-position: right center;
    right: 4px;
}

QToolButton {
    background-color: {COLOR_BACKGROUND_3};
    color: {COLOR_TEXT_1};
    border: none;
    border-radius: 4px;
    padding: 2px;
}

QToolButton:hover {
    background-color: {COLOR_BACKGROUND_4};
}

QToolButton:pressed {
    background-color: {COLOR_BACKGROUND_5};
}

QToolButton:checked {
    background-color: {COLOR_BACKGROUND_5};
}

QToolButton:disabled {
    color: {COLOR_TEXT_4};
}

QToolButton[popupMode="1"] {
    padding-right: 14px;
}

QToolButton::menu-button {
    border: none;
    width: 12px;
}

QCheckBox, QRadioButton {
    spacing: 6px;
}

QCheckBox:disabled, QRadioButton:disabled {
    color: {COLOR_TEXT_4};
}

QCheckBox::indicator, QRadioButton::indicator {
    width: 12px;
    height: 12px;
    border: 1px solid {COLOR_BACKGROUND_6};
    background-color: {COLOR_BACKGROUND_2};
}

QCheckBox::indicator {
    border-radius: 3px;
}

QRadioButton::indicator {
    border-radius: 7px;
}

QCheckBox::indicator:hover, QRadioButton::indicator:hover {
    border: 1px solid {COLOR_ACCENT_3};
}

QCheckBox::indicator:checked, QCheckBox::indicator:indeterminate, QRadioButton::indicator:checked {
    border: 1px solid {COLOR_ACCENT_3};
    background-color: {COLOR_ACCENT_3};
}

QCheckBox::indicator:checked {
    image: url(":/varnel/_rc/stylesheet/indicator-check.png");
}

QCheckBox::indicator:indeterminate {
    image: url(":/varnel/_rc/stylesheet/indicator-dash.png");
}

QRadioButton::indicator:checked {
    image: url(":/varnel/_rc/stylesheet/indicator-radio.png");
}

QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
    border: 1px solid {COLOR_BACKGROUND_4};
    background-color: {COLOR_BACKGROUND_3};
}

/* Text fields */

QLineEdit {
    background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    padding: 3px 6px;
    min-height: 16px;
}

QLineEdit:hover {
    border: 1px solid {COLOR_BACKGROUND_6};
}

QLineEdit:focus {
    border: 1px solid {COLOR_ACCENT_3};
}

QLineEdit:disabled {
    background-color: {COLOR_BACKGROUND_1};
    color: {COLOR_TEXT_4};
}

QAbstractSpinBox {
    background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    padding: 3px 18px 3px 6px;
    min-height: 16px;
}

QAbstractSpinBox:hover {
    border: 1px solid {COLOR_BACKGROUND_6};
}

QAbstractSpinBox:focus {
    border: 1px solid {COLOR_ACCENT_3};
}

QAbstractSpinBox::up-button {
    subcontrol-origin: border;
    subcontrol-position: top right;
    background-color: transparent;
    border: none;
    width: 16px;
}

QAbstractSpinBox::down-button {
    subcontrol-origin: border;
    subcontrol-position: bottom right;
    background-color: transparent;
    border: none;
    width: 16px;
}

QAbstractSpinBox::up-arrow {
    image: url(":/varnel/_rc/stylesheet/chevron-up.png");
    width: 10px;
    height: 10px;
}

QAbstractSpinBox::down-arrow {
    image: url(":/varnel/_rc/stylesheet/chevron-down.png");
    width: 10px;
    height: 10px;
}

QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background-color: {COLOR_BACKGROUND_4};
}

QAbstractScrollArea {
    background-color: {COLOR_BACKGROUND_1};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    padding: 2px;
}

QAbstractScrollArea:disabled {
    color: {COLOR_TEXT_4};
}

QPlainTextEdit {
    background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
}

QTextEdit {
    background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
}

QPlainTextEdit:focus, QTextEdit:focus {
    border: 1px solid {COLOR_ACCENT_3};
}

/* Combo boxes */

QComboBox {
    background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    padding: 3px 6px;
    min-height: 16px;
}

QComboBox:hover {
    border: 1px solid {COLOR_BACKGROUND_6};
}

QComboBox:on, QComboBox:focus {
    border: 1px solid {COLOR_ACCENT_3};
}

QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 16px;
    border: none;
}

QComboBox::down-arrow {
    image: url(":/varnel/_rc/stylesheet/chevron-down.png");
    width: 12px;
    height: 12px;
}

QComboBox QAbstractItemView {
    background-color: {COLOR_BACKGROUND_1};
    border: 1px solid {COLOR_BACKGROUND_5};
    border-radius: 0px;
    selection-background-color: {COLOR_ACCENT_2};
}

/* Menus */

QMenuBar {
    background-color: {COLOR_BACKGROUND_1};
    border-bottom: 1px solid {COLOR_BACKGROUND_4};
}

QMenuBar::item {
    background-color: transparent;
    padding: 4px 8px;
    border-radius: 4px;
}

QMenuBar::item:selected, QMenuBar::item:pressed {
    background-color: {COLOR_BACKGROUND_4};
}

QMenu {
    background-color: {COLOR_BACKGROUND_1};
    border: 1px solid {COLOR_BACKGROUND_5};
    padding: 4px;
}

QMenu::item {
    background-color: transparent;
    padding: 4px 24px 4px 20px;
    border-radius: 4px;
}

QMenu::item:selected {
    background-color: {COLOR_ACCENT_2};
}

QMenu::item:disabled {
    color: {COLOR_TEXT_4};
}

QMenu::separator {
    height: 1px;
    margin: 4px 8px;
    background-color: {COLOR_BACKGROUND_4};
}

/* Tool bars */

QToolBar {
    background-color: {COLOR_BACKGROUND_1};
    border: none;
    padding: 2px;
    spacing: 2px;
}

QToolBar::separator:horizontal {
    width: 1px;
    margin: 4px 3px;
    background-color: {COLOR_BACKGROUND_4};
}

QToolBar::separator:vertical {
    height: 1px;
    margin: 3px 4px;
    background-color: {COLOR_BACKGROUND_4};
}

QToolBar QToolButton {
    background-color: transparent;
    padding: 2px;
}

/* Item views */

QAbstractItemView {
    background-color: {COLOR_BACKGROUND_1};
    alternate-background-color: {COLOR_BACKGROUND_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    padding: 2px;
}

QAbstractItemView::item {
    padding: 2px;
}

QAbstractItemView::item:hover {
    background-color: {COLOR_ACCENT_1};
}

QAbstractItemView::item:selected {
    background-color: {COLOR_ACCENT_2};
    color: {COLOR_TEXT_1};
}

QTreeView::branch {
    background: {COLOR_BACKGROUND_1};
}

QTreeView::branch:has-siblings:!adjoins-item {
    border-image: none;
}

QTreeView::branch:has-siblings:adjoins-item {
    border-image: none;
}

QTreeView::branch:!has-children:!has-siblings:adjoins-item {
    border-image: none;
}

QTreeView::branch:has-children:!has-siblings:closed {
    border-image: none;
    image: url(":/varnel/_rc/stylesheet/chevron-right.png");
}

QTreeView::branch:closed:has-children {
    border-image: none;
    image: url(":/varnel/_rc/stylesheet/chevron-right.png");
}

QTreeView::branch:open:has-children {
    border-image: none;
    image: url(":/varnel/_rc/stylesheet/chevron-down.png");
}

QTreeView::branch:open:has-children:!has-siblings {
    border-image: none;
    image: url(":/varnel/_rc/stylesheet/chevron-down.png");
}

QHeaderView {
    background-color: {COLOR_BACKGROUND_2};
    border: none;
}

QHeaderView::section {
    background-color: {COLOR_BACKGROUND_2};
    color: {COLOR_TEXT_2};
    border: none;
    border-right: 1px solid {COLOR_BACKGROUND_4};
    border-bottom: 1px solid {COLOR_BACKGROUND_4};
    padding: 3px 6px;
}

QTableView {
    gridline-color: {COLOR_BACKGROUND_4};
}

QTableView QTableCornerButton::section {
    background-color: {COLOR_BACKGROUND_2};
    border: none;
}

QStackedWidget {
    background-color: transparent;
    border: none;
}

/* Scroll bars */

QScrollBar:vertical {
    background-color: {COLOR_BACKGROUND_1};
    width: 10px;
    margin: 0px;
    border: none;
}

QScrollBar:horizontal {
    background-color: {COLOR_BACKGROUND_1};
    height: 10px;
    margin: 0px;
    border: none;
}

QScrollBar::handle:vertical {
    background-color: {COLOR_BACKGROUND_5};
    min-height: 24px;
    border-radius: 4px;
    margin: 1px;
}

QScrollBar::handle:horizontal {
    background-color: {COLOR_BACKGROUND_5};
    min-width: 24px;
    border-radius: 4px;
    margin: 1px;
}

QScrollBar::handle:hover {
    background-color: {COLOR_BACKGROUND_6};
}

QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
    border: none;
    background: none;
}

QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}

/* Sliders and progress bars */

QSlider {
    background-color: transparent;
}

QSlider::groove:horizontal {
    height: 4px;
    background-color: {COLOR_BACKGROUND_4};
    border-radius: 2px;
}

QSlider::groove:vertical {
    width: 4px;
    background-color: {COLOR_BACKGROUND_4};
    border-radius: 2px;
}

QSlider::sub-page:horizontal, QSlider::add-page:vertical {
    background-color: {COLOR_ACCENT_3};
    border-radius: 2px;
}

QSlider::handle:horizontal {
    background-color: {COLOR_BACKGROUND_1};
    border: 1px solid {COLOR_BACKGROUND_6};
    width: 12px;
    margin: -5px 0px;
    border-radius: 6px;
}

QSlider::handle:vertical {
    background-color: {COLOR_BACKGROUND_1};
    border: 1px solid {COLOR_BACKGROUND_6};
    height: 12px;
    margin: 0px -5px;
    border-radius: 6px;
}

QSlider::handle:hover {
    border: 1px solid {COLOR_ACCENT_3};
}

QProgressBar {
    background-color: {COLOR_BACKGROUND_3};
    border: none;
    border-radius: 4px;
    text-align: center;
}

QProgressBar::chunk {
    background-color: {COLOR_ACCENT_3};
    border-radius: 4px;
}

/* Tabs and group boxes */

QTabWidget::pane {
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    top: -1px;
}

QTabBar {
    background-color: transparent;
}

QTabBar::tab {
    background-color: {COLOR_BACKGROUND_2};
    color: {COLOR_TEXT_2};
    border: 1px solid {COLOR_BACKGROUND_4};
    padding: 4px 12px;
    margin-right: -1px;
}

QTabBar::tab:top {
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
}

QTabBar::tab:bottom {
    border-bottom-left-radius: 4px;
    border-bottom-right-radius: 4px;
}

QTabBar::tab:selected {
    background-color: {COLOR_BACKGROUND_1};
    color: {COLOR_TEXT_1};
    border-bottom-color: {COLOR_BACKGROUND_1};
}

QTabBar::tab:!selected:hover {
    background-color: {COLOR_BACKGROUND_3};
}

QGroupBox {
    background-color: transparent;
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
    margin-top: 10px;
    padding-top: 6px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0px 4px;
    color: {COLOR_TEXT_2};
}

/* Splitters and dock widgets */

QSplitter {
    background-color: {COLOR_BACKGROUND_1};
}

QSplitter::handle {
    background-color: {COLOR_BACKGROUND_3};
}

QSplitter::handle:horizontal {
    width: 4px;
}

QSplitter::handle:vertical {
    height: 4px;
}

QDockWidget {
    border: 1px solid {COLOR_BACKGROUND_4};
    border-radius: 4px;
}

QDockWidget::title {
    background-color: {COLOR_BACKGROUND_2};
    padding: 4px;
    spacing: 4px;
}
)qss";

// Copies text and puts the palette's colour in place of each placeholder, in one pass from left to
// right. For "color: {COLOR_TEXT_1};" open is 7 and close is 20, so the name is the 12 characters
// from 8 on; "color: " and the colour are appended, pos becomes 21, and the next round finds no
// placeholder and appends ";". Exceptions from paletteColor() pass through to the caller. Entries
// that the text does not mention are not checked, such as COLOR_TEXT_3 for BASE_SHEET.
QString expand(QStringView text, const Palette &palette)
{
    QString out;
    // Only a capacity hint that avoids repeated growth. A colour like "#202020" is shorter than
    // even the shortest placeholder, {COLOR_TEXT_1} with 14 characters, so the result usually
    // fits; longer colour names would merely make the string grow.
    out.reserve(text.size() + text.size() / 4);
    // Everything before pos has already been dealt with, either copied or replaced. An empty text
    // skips the loop and gives an empty result.
    qsizetype pos = 0;
    while (pos < text.size()) {
        // The search is for the whole prefix and not for a lone brace, because the style sheet's
        // own rule blocks open with the same character. "QWidget {" is therefore copied as
        // ordinary text.
        const qsizetype open = text.indexOf(u"{COLOR_", pos);
        if (open < 0) {
            // No placeholder is left, so the rest goes over unchanged, including the closing
            // braces of the last rules.
            out += text.mid(pos);
            break;
        }
        // The first closing brace after the opening one ends the placeholder, so a placeholder has
        // to be closed before its rule block is. In "{COLOR_TEXT_1};" followed by the block's own
        // brace, the nearer one is taken.
        const qsizetype close = text.indexOf(u'}', open);
        // Leaves out both braces, which gives the bare name as the table spells it.
        const QStringView name = text.mid(open + 1, close - open - 1);
        const auto entry = std::find_if(std::begin(PALETTE_ENTRIES), std::end(PALETTE_ENTRIES),
                                        [name](const PaletteEntry &e) { return e.name == name; });
        // Each placeholder in the text must have a row in the table, and the code below relies on
        // that. Q_ASSERT does nothing when QT_NO_DEBUG is defined, so a misspelt name is reported
        // only by a debug build; run one after changing BASE_SHEET or the table.
        Q_ASSERT(entry != std::end(PALETTE_ENTRIES));
        out += text.mid(pos, open - pos);
        // Goes through paletteColor() rather than reading the field directly, so that each colour
        // is checked before it enters the sheet. A colour used many times is checked anew at each
        // use.
        out += paletteColor(palette, entry->member);
        // Continues in the source text behind the placeholder. The inserted colour is in out only
        // and is never searched for placeholders itself.
        pos = close + 1;
    }
    return out;
}

} // namespace

// Returns one palette colour after checking it, for expand() and for callers who need a single
// colour under the same rules. An empty entry raises KeyError with the entry's name, and a text
// that QColor cannot read raises ValueError with both the name and the text.
QString paletteColor(const Palette &palette, QString Palette::*entry)
{
    // Compares pointers to members and not the colour texts, so two entries that hold the same
    // colour still report their own names.
    const auto found = std::find_if(std::begin(PALETTE_ENTRIES), std::end(PALETTE_ENTRIES),
                                    [entry](const PaletteEntry &e) { return e.member == entry; });
    // The name serves the error messages only. A field without a row in the table is still checked
    // and returned, but an error about it can say no more than "palette entry".
    const QLatin1StringView name
        = found != std::end(PALETTE_ENTRIES) ? found->name : QLatin1StringView("palette entry");
    const QString &text = palette.*entry;
    // Has to come before the colour check: an empty text is no valid colour either, and would
    // otherwise be reported as a ValueError instead of as a missing entry.
    if (text.isEmpty())
        throw KeyError(QString(name));
    // Accepts what QColor reads, such as "#202020" or "steelblue". The functional form "rgb(32,
    // 32, 32)" is refused, although Qt style sheets know it, because QColor does not parse it. The
    // two-argument arg() fills both places in one pass, so a "%1" inside the faulty text is shown
    // as it stands.
    if (!QColor::fromString(text).isValid())
        throw ValueError(QStringLiteral("%1 is not a colour: \"%2\"").arg(name, text));
    // The text is handed back as the palette wrote it, not in a normalised form: "steelblue" stays
    // "steelblue" in the sheet.
    return text;
}

// Expands the template anew at each call and keeps no copy, so a changed palette takes effect with
// the next call. The errors of paletteColor() reach the caller.
QString baseStyleSheet(const Palette &palette)
{
    // QStringView measures the array up to its terminating null, so the terminator does not end up
    // in the sheet. With the line feed skipped, the result starts directly with the first style
    // sheet comment.
    return expand(QStringView(BASE_SHEET).mid(1), palette); // past the raw string's first line feed
}

} // namespace varnel
