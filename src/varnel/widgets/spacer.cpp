/*
 * Makes two empty widgets whose size policy expands along one axis and only prefers its hint along
 * the other.
 */
#include "varnel/widgets/spacer.h"

namespace varnel {

QHSpacer::QHSpacer(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QHSpacer::~QHSpacer() = default;

QVSpacer::QVSpacer(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QVSpacer::~QVSpacer() = default;

} // namespace varnel
