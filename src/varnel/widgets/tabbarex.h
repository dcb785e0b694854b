#pragma once

#include "varnel/global.h"

#include <QIcon>
#include <QPointer>
#include <QScrollArea>
#include <QString>

namespace varnel {

class QFolimark;
class Tab;
class TabStrip;

/// The tab bar of QFolimark: a scroll area around a TabStrip, so that a row of
/// tabs wider than the bar scrolls sideways, with both wheel axes scrolling it. It
/// has no frame and never scrolls vertically, whatever the style.
/// Its tab operations forward by index to the strip or to the tab there, in the
/// manner of QTabBar. It declares the tab-bar signals, which its strip emits.
///
/// Index errors: the per-tab operations and removeTab() throw IndexError for an
/// index that names no tab, insertTab() for one outside 0 .. count(), before
/// anything changes; setCurrentIndex() bounds its index instead. Style sheets
/// select the bar as "varnel--QTabBarEx" and its tabs as "varnel--QTabBarEx
/// varnel--Tab".
///
/// The row of tabs is the scroll area's widget. A host that replaces it with
/// setWidget() (which deletes it), takes it with takeWidget() or deletes it leaves a
/// bar without tabs: it answers as an empty bar, emits nothing, and addTab() and
/// insertTab() throw RuntimeError. A row taken out and set back serves again.
class VARNEL_EXPORT QTabBarEx : public QScrollArea
{
    Q_OBJECT

public:
    /// Tabs dragged between bars need a QFolimark as the bar's parent, which owns
    /// the pages that move with them.
    explicit QTabBarEx(QWidget *parent = nullptr);
    ~QTabBarEx() override;

    void setCurrentIndex(int index);
    /// -1 when there is no tab.
    int currentIndex() const;

    /// Appends a tab and returns its index. A null `icon` is no icon; a non-empty
    /// `namedIcon` is a theme icon that follows the theme and wins over `icon`. The
    /// tab's tool-tip duration is 0. A null `text` throws TypeError.
    int addTab(const QString &text, const QIcon &icon = QIcon(), const QString &namedIcon = QString());
    /// As addTab(), at `index`; the tab keeps Qt's default tool-tip duration, -1.
    /// An insertion at or before the current tab moves the current index silently.
    int insertTab(int index, const QString &text, const QIcon &icon = QIcon(),
                  const QString &namedIcon = QString());
    /// Takes the tab out of the row. Nothing else holds the tab, so the bar deletes
    /// it, later (after the event that removed it, or after the drag it is in).
    void removeTab(int index);

    /// The index of the tab under `position` (the bar's coordinates, scrolling
    /// accounted for); -1 between, above, below and past the tabs.
    int tabAt(const QPoint &position) const;
    int count() const;

    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    /// Empty when never set.
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString &text);
    QIcon tabIcon(int index) const;
    void setTabIcon(int index, const QIcon &icon);
    void setTabNamedIcon(int index, const QString &name, bool themed = true);
    void setTabCloseable(int index, bool closeable);
    bool isTabCloseable(int index) const;

    /// As QScrollArea's, from the row's size hint as it is now: QScrollArea keeps
    /// the one its first call read, which a change of font or style leaves wrong.
    QSize sizeHint() const override;

Q_SIGNALS:
    /// The current index changed; -1 when no tab is current.
    void currentChanged(int index);
    /// A left-button press on a tab.
    void tabBarClicked(int index);
    void tabBarDoubleClicked(int index);
    /// A tab's close button was clicked; the tab stays.
    void tabCloseRequested(int index);
    /// A tab was moved by a sideways drag or by a drop on its own strip; after a
    /// drop past the last tab, `to` is the tab count.
    void tabMoved(int from, int to);

protected:
    /// A layout request from the row tells the bar's parent that the bar's size hint
    /// may have changed with it.
    bool event(QEvent *event) override;
    /// Only the dominant axis counts; a vertical turn scrolls the row sideways while
    /// the bar has no vertical range, or while Shift is held.
    void wheelEvent(QWheelEvent *e) override;

private:
    friend class TabStrip;

    Tab *_tab(int index) const;
    // The row while it is still the scroll area's widget, else null.
    TabStrip *_row() const;
    // The row, or RuntimeError where there is none to hold a new tab.
    TabStrip *_rowForNewTab() const;

    QPointer<QFolimark> _folimark;
    // Held by the scroll area, which deletes it or hands it out at the host's call.
    QPointer<TabStrip> _strip;
};

} // namespace varnel
