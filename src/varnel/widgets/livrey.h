#pragma once

#include "varnel/global.h"
#include "varnel/widgets/basestylesheet.h"
#include "varnel/widgets/stylesheetmodel.h"

#include <QFontMetrics>
#include <QString>

namespace varnel {

/// The application style sheet: built once from font metrics and a palette, it gives
/// Qt's widgets and the library's own their look. The host applies toString() to the
/// application or to its windows; after a change of palette or font it builds a new
/// QLivrey.
///
/// The builder starts from baseStyleSheet() for the palette, read into a StyleSheet,
/// and lets its sections change rules of that sheet or add their own; colours that
/// library widgets paint themselves go into "qproperty-" blocks that are kept apart
/// as raw text and follow the rules. Selectors of the library's classes are written
/// as Qt matches namespaced classes ("varnel--QFieldrix"). A widget given colours
/// that way has them back as they are without the sheet once the sheet is removed,
/// or replaced by one that leaves them out.
class VARNEL_EXPORT QLivrey
{
public:
    /// Builds the whole sheet. Of `fm` only height() is read. Throws KeyError or
    /// ValueError for a palette entry the sheet reads that is empty or not a colour;
    /// no sheet results then.
    QLivrey(const QFontMetrics &fm, const Palette &palette);

    /// The rendered rules directly followed by the raw "qproperty-" blocks, with no
    /// separator between them. The same text on every call.
    QString toString() const;

protected:
    /// @{ The sections, run by the constructor in this order. Each reads the palette
    /// and the font metrics only from its arguments and changes only `qss` and, where
    /// it hands colours over through Qt properties, the raw text.
    void _QWindow(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QGadgetkey(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QTrailtag(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QToolBar(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QPressknob(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QToolTip(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QAbstractScrollArea(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QScrollBar(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QInfoBadge(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QFieldrix(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QPlainTextEdit(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QTextEdit(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QSplitter(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QStackedWidget_QTree_QTable_QList_QColumnView(StyleSheet &qss, const Palette &palette,
                                                        const QFontMetrics &fm);
    void _QViewToolBar(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QTabBarEx(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QFolimark(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QStateToolTip(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    void _QOrbilist(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);
    /// @}

    /// Rules for the cascading lists widget, of the same form as the sections; the
    /// constructor does not run it, so its rules are not part of the sheet.
    void _QCascadingListsWidget(StyleSheet &qss, const Palette &palette, const QFontMetrics &fm);

private:
    QFontMetrics _fm;
    StyleSheet _qss;
    QString _raw;
};

} // namespace varnel
