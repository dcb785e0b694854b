#pragma once

#include "varnel/global.h"
#include "varnel/widgets/tab.h"
#include "varnel/widgets/tabbarex.h"
#include "varnel/widgets/tabstrip.h"

#include <QIcon>
#include <QString>
#include <QWidget>

class QContextMenuEvent;
class QHBoxLayout;
class QStackedWidget;

namespace varnel {

/// The library's tab widget: a row of self-drawn tabs (QTabBarEx) above a stack of
/// pages ("stack-widget"), with optional corner widgets left and right of the row
/// (each in a container named "corner-widget").
///
/// Tabs are selected by pressing them, reordered by dragging them sideways and
/// dragged, with their pages, into another QFolimark of the application by
/// dragging them out of the row. The widget shows no menu and closes no tab by
/// itself: it reports tabCloseRequested() and tabContextMenuRequested().
///
/// Pages are the host's: a page becomes a child of the page stack when added and is
/// never deleted by the widget; removeTab() and clear() take it out and leave it a
/// hidden child of the page stack. A page that leaves the page stack otherwise (the
/// host deletes it, gives it another parent or adds it to another tab widget) takes
/// its tab with it, as removeTab() would.
///
/// Index misuse: insertTab() outside 0 .. count() and removeTab() outside
/// 0 .. count() - 1 throw AssertionError before anything changes; the per-tab
/// forwarders throw IndexError for an index that names no tab; setCurrentIndex()
/// bounds its index.
class VARNEL_EXPORT QFolimark : public QWidget
{
    Q_OBJECT

public:
    explicit QFolimark(QWidget *parent = nullptr);
    ~QFolimark() override;

    /// Appends `widget` as a page with its tab; returns the index. The first tab of
    /// an empty widget becomes current, with currentChanged() before this returns.
    /// A null `icon` is no icon; a non-empty `namedIcon` is a theme icon that
    /// follows the theme. A null widget or label throws TypeError; the tab widget
    /// itself or a widget that contains it throws ValueError. A page that is already
    /// a page here moves: its old tab is removed first, as removeTab() does.
    int addTab(QWidget *widget, const QString &label, const QIcon &icon = QIcon(),
               const QString &namedIcon = QString());
    /// As addTab(), at `index`. An insertion at or before the current tab keeps the
    /// same page current under its new index, without currentChanged(). Where a page
    /// that moves leaves `index` past the end, it goes last.
    int insertTab(int index, QWidget *widget, const QString &label, const QIcon &icon = QIcon(),
                  const QString &namedIcon = QString());
    /// Takes the page and its tab out; the page is not deleted.
    void removeTab(int index);
    int count() const;
    /// Removes every tab, from the last to the first.
    void clear();
    /// The page at `index`; null when there is none.
    QWidget *widget(int index) const;

    /// -1 when no tab is current.
    int currentIndex() const;
    /// The bar bounds the index and announces a change; the page stack then shows
    /// the page of the bar's current tab, whatever the host's slots on
    /// currentChanged() did meanwhile, or stays where it is when no tab is current.
    void setCurrentIndex(int index);
    /// A widget that is not one of the pages changes nothing.
    void setCurrentWidget(QWidget *widget);

    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString &text);
    QIcon tabIcon(int index) const;
    void setTabIcon(int index, const QIcon &icon);
    void setTabNamedIcon(int index, const QString &name, bool themed = true);

    /// Puts `widget` in the top-right or top-left corner slot (other corners change
    /// nothing); null empties the slot and hides it. A widget it replaces leaves the
    /// slot's layout and is hidden, but stays the container's child.
    void setCornerWidget(QWidget *widget, Qt::Corner corner = Qt::TopRightCorner);

    bool tabsClosable() const;
    /// Gives every tab, and every tab added later, a close button or none.
    void setTabsClosable(bool closable);

Q_SIGNALS:
    /// A context-menu request over a tab, which has just become current. `event` is
    /// valid during the emission only.
    void tabContextMenuRequested(int index, QContextMenuEvent *event);
    /// A tab's close button was clicked; the tab stays until the host removes it.
    void tabCloseRequested(int index);
    /// The current tab changed; its page is already shown. -1 when none is current.
    void currentChanged(int index);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class TabStrip;

    void _moveWidget(int fromIndex, int toIndex);
    // Takes the page out of the page stack; the tab is its caller's business.
    void _takePageOut(QWidget *page);
    void _takeOutAgainAdded(QWidget *page);
    // A page left the page stack at `index`: its tab follows unless this widget
    // took the page out itself.
    void _pageRemoved(int index);
    void _showCurrentPage();
    // Whether `page` is this widget or contains it: it cannot become a page here.
    bool _holdsWithinPages(const QWidget *page) const;
    void _checkPage(QWidget *widget) const;

    QStackedWidget *const _stackedWidget;
    QTabBarEx *const _tabBar;
    QWidget *_leftCornerWidget = nullptr;
    QWidget *_rightCornerWidget = nullptr;
    QHBoxLayout *_leftCornerLayout = nullptr;
    QHBoxLayout *_rightCornerLayout = nullptr;
    QHBoxLayout *_tabBarLayout = nullptr;
    bool _tabsClosable = true;
    bool _takingPageOut = false;
};

} // namespace varnel
