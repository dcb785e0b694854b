#pragma once

#include "varnel/global.h"

#include <QWidget>

#include <utility>

namespace varnel {

/// A frameless, translucent pop-up that paints its own rounded background in the
/// theme's colours; derived classes build the content in setupContent().
///
/// Made with the factory create<T>(...), which constructs the pop-up and then runs
/// the derived class's setupContent() once, before handing it over (a base
/// constructor cannot reach a derived override in C++). A pop-up of a derived class
/// built directly with new still gets its content, when it is first polished.
/// Every close deletes it.
class VARNEL_EXPORT QBubblepane : public QWidget
{
    Q_OBJECT

public:
    ~QBubblepane() override;

    /// A new hidden pop-up of type T (QBubblepane or a class derived from it, whose
    /// constructor takes `args`), with its content set up.
    template<typename T = QBubblepane, typename... Args> static T *create(Args &&...args)
    {
        static_assert(std::is_base_of_v<QBubblepane, T>, "T must derive from QBubblepane");
        T *pane = new T(std::forward<Args>(args)...);
        static_cast<QBubblepane *>(pane)->_setUp();
        return pane;
    }

protected:
    explicit QBubblepane(QWidget *parent = nullptr);

    /// Builds the pop-up's content; called once, by create(). The base does nothing.
    virtual void setupContent();

    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void _setUp();

    bool _contentSetUp = false;
};

} // namespace varnel
