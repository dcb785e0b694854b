#pragma once

#include "varnel/global.h"

#include <QWidget>

namespace varnel {

/// An empty widget that takes up the free width of its layout.
class VARNEL_EXPORT QHSpacer : public QWidget
{
    Q_OBJECT

public:
    explicit QHSpacer(QWidget *parent = nullptr);
    ~QHSpacer() override;
};

/// An empty widget that takes up the free height of its layout.
class VARNEL_EXPORT QVSpacer : public QWidget
{
    Q_OBJECT

public:
    explicit QVSpacer(QWidget *parent = nullptr);
    ~QVSpacer() override;
};

} // namespace varnel
