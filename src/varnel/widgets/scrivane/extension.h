#pragma once

#include "varnel/global.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace varnel {

class QCodeExtension;
class QScrivane;

/// Makes an extension for an editor; the editor installs what it returns.
using QCodeExtensionProvider = std::function<QCodeExtension *(QScrivane *)>;

namespace detail {

template<typename> struct AccessorOwner;
template<typename C, typename R> struct AccessorOwner<R (C::*)() const>
{
    using type = C;
};

} // namespace detail

/// Whether T's accessors report T's own class attributes: for each accessor, the
/// class that declares the one T uses sees the same attribute as T. A class that sets
/// an attribute but lacks VARNEL_CODE_EXTENSION (or VARNEL_CODE_PANEL) fails this,
/// since its inherited accessor would report its base's value.
template<typename T> constexpr bool codeExtensionAttributesReachAccessors()
{
    using NameOwner = typename detail::AccessorOwner<decltype(&T::extensionName)>::type;
    using ZOwner = typename detail::AccessorOwner<decltype(&T::zOrder)>::type;
    bool ok = &T::A_NAME == &NameOwner::A_NAME && &T::A_Z_ORDER == &ZOwner::A_Z_ORDER;
    if constexpr (requires { &T::areaGravity; }) {
        using AreaOwner = typename detail::AccessorOwner<decltype(&T::area)>::type;
        using GravityOwner = typename detail::AccessorOwner<decltype(&T::areaGravity)>::type;
        using ScrollOwner = typename detail::AccessorOwner<decltype(&T::isScrollable)>::type;
        ok = ok && &T::A_AREA == &AreaOwner::A_AREA && &T::A_AREA_GRAVITY == &GravityOwner::A_AREA_GRAVITY
            && &T::A_SCROLLABLE == &ScrollOwner::A_SCROLLABLE;
    }
    return ok;
}

/// A provider that constructs T with the editor alone. It refuses, at compile time,
/// a class whose own attributes its accessors would not report.
template<typename T> QCodeExtensionProvider codeExtensionProvider()
{
    static_assert(codeExtensionAttributesReachAccessors<T>(),
                  "the extension class sets its own class attributes without VARNEL_CODE_EXTENSION "
                  "(or VARNEL_CODE_PANEL for panels): the editor would read its base's values");
    return [](QScrivane *editor) -> QCodeExtension * { return new T(editor); };
}

/// Overrides the attribute accessors so that they return the class's own A_NAME and
/// A_Z_ORDER; place it after Q_OBJECT in every extension class that sets them. The
/// editor reads the attributes only through the accessors; codeExtensionProvider()
/// refuses to compile a class that sets attributes without the macro.
#define VARNEL_CODE_EXTENSION                                                                                \
public:                                                                                                      \
    QString extensionName() const override                                                                   \
    {                                                                                                        \
        return A_NAME;                                                                                       \
    }                                                                                                        \
    int zOrder() const override                                                                              \
    {                                                                                                        \
        return A_Z_ORDER;                                                                                    \
    }                                                                                                        \
                                                                                                             \
private:

/// The same for panels, adding A_AREA, A_AREA_GRAVITY and A_SCROLLABLE.
#define VARNEL_CODE_PANEL                                                                                    \
    VARNEL_CODE_EXTENSION                                                                                    \
public:                                                                                                      \
    Area area() const override                                                                               \
    {                                                                                                        \
        return A_AREA;                                                                                       \
    }                                                                                                        \
    int areaGravity() const override                                                                         \
    {                                                                                                        \
        return A_AREA_GRAVITY;                                                                               \
    }                                                                                                        \
    bool isScrollable() const override                                                                       \
    {                                                                                                        \
        return A_SCROLLABLE;                                                                                 \
    }                                                                                                        \
                                                                                                             \
private:

/// Base of every code editor extension.
///
/// Extensions that are not panels have no Qt parent: the editor that installed them
/// deletes them.
///
/// The editor makes an extension through its provider, calls activate() once,
/// offers it events through the hooks below while it is enabled, and calls
/// deactivate() before it drops the extension with deleteLater(). One deleted
/// directly is forgotten as if it had been uninstalled, without deactivate(). The
/// class attributes are static members; the editor reads them through the virtual
/// accessors.
class VARNEL_EXPORT QCodeExtension : public QWidget
{
    Q_OBJECT

public:
    /// Unique per editor.
    static inline const QString A_NAME = QString();
    /// Extensions run highest first, equal values in installation order.
    static constexpr int A_Z_ORDER = 0;

    /// Throws TypeError when editor is null.
    explicit QCodeExtension(QScrivane *editor);
    ~QCodeExtension() override;

    /// The editor this extension serves, or null once the editor's destruction has
    /// begun.
    QScrivane *editor() const;

    virtual QString extensionName() const;
    virtual int zOrder() const;

    virtual void activate();
    virtual void deactivate();

    /// Called with the editor's font before activate(), and on every installed
    /// extension when the editor's font changes.
    virtual void setFont(const QFont &font);

    /// Before Qt's handling of every editor event; true stops later extensions.
    virtual bool editorEvent(QEvent *event);
    /// After Qt's handling; true stops later extensions.
    virtual bool editorMouseMoveEvent(QMouseEvent *event);
    virtual bool editorMousePressEvent(QMouseEvent *event);
    /// Before the editor's key handling; true consumes the key.
    virtual bool beforeEditorKeyPressEvent(QKeyEvent *event);
    /// After the editor's key handling, in reverse order.
    virtual void afterEditorKeyPressEvent(QKeyEvent *event);

private:
    friend class QScrivane;
    /// The editor's destructor calls this first: Qt may still paint or notify the
    /// extension while the editor is torn down and no longer a QScrivane.
    void _forgetEditor();

    QPointer<QScrivane> _editor;
};

/// An extension that is a margin or overlay widget of the editor, and a child of it.
///
/// Float panels lie over the viewport and let every mouse event through to it. A
/// panel whose editor is being destroyed neither paints nor handles the pointer or
/// keys.
class VARNEL_EXPORT QCodePanel : public QCodeExtension
{
    Q_OBJECT

public:
    enum class Area { Top, Left, Right, Bottom, Float };
    Q_ENUM(Area)

    static constexpr Area A_AREA = Area::Left;
    /// Order within the area, ascending from the widget edge inward.
    static constexpr int A_AREA_GRAVITY = 0;
    /// Left and Right panels that scroll with the text.
    static constexpr bool A_SCROLLABLE = false;

    /// The panel becomes a child widget of editor.
    explicit QCodePanel(QScrivane *editor);
    ~QCodePanel() override;

    virtual Area area() const;
    virtual int areaGravity() const;
    virtual bool isScrollable() const;

    /// A Float panel places itself here; called after every layout and scroll.
    virtual void adjustPosition();

    using QWidget::update;
    /// The editor's repaint request: rect in viewport coordinates, or none for the
    /// whole panel; dy is how far the text scrolled vertically.
    virtual void update(const std::optional<QRect> &rect, int dy);

Q_SIGNALS:
    void sizeHintChanged();

protected:
    bool event(QEvent *event) override;
};

} // namespace varnel
