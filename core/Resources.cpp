/*
 * Registers the built-in resources at most once per run, through a function-local static.
 */
#include "core/Resources.h"

#include <QtGlobal>

void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}
