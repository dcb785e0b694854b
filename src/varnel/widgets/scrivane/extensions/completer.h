#pragma once

// The code completion: the proposals, their list model and the filter that ranks
// them by the typed word.
#include "varnel/widgets/scrivane/extensions/completionfilterproxymodel.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"
