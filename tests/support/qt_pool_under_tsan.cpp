// Linked into the Qt test programs of the ThreadSanitizer build only (tests/CMakeLists.txt).
// Qt is not built with the sanitizer, so the locking of its global thread pool, to which the
// raster paint engine hands its fills while a window paints, is invisible to it: the pool's
// threads passing its task queue and their rows of an image from one to the next look like
// races. One pool thread for the whole run leaves them nothing to pass, and keeps the sanitizer
// watching everything else; the painting waits for its fills either way.
#include <QCoreApplication>
#include <QThreadPool>

namespace {

void OnePoolThread() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(OnePoolThread)
