/*
 * Serves the till's self-update files as plain bytes taken from FakeState::setupFiles.
 * registerSetupResources adds one GET route per file name under the setup folder. Each route looks
 * up its file only when a request comes in, so files a test puts into the state after registration
 * are still served.
 */
#include "SetupResources.h"

#include "FakeServer.h"

namespace {

const QString SetupFolder = QStringLiteral("setup/TL3/");

FakeResponse setupFile(const FakeState &state, const QString &name, const QByteArray &contentType)
{
    const auto file = state.setupFiles.constFind(name);
    // A plain file host: no envelope, just the status.
    if (file == state.setupFiles.constEnd())
        return FakeResponse::raw("Not Found", "text/plain", 404);
    return FakeResponse::raw(file.value(), contentType);
}

} // namespace

void registerSetupResources(FakeServer &server)
{
    const struct {
        const char *name;
        const char *contentType;
    } files[] = {
        {"updater.txt", "text/plain; charset=utf-8"},
        {"Tillora.zip", "application/zip"},
        {"Tillora.manifest", "text/plain; charset=utf-8"},
        {"Tillora.manifest.sig", "application/octet-stream"},
    };
    for (const auto &file : files) {
        const QString name = QString::fromLatin1(file.name);
        const QByteArray contentType(file.contentType);
        // The route has no RouteRules and no memberOnly wrapper, so no token or header is
        // required. The lambda holds the server by reference and copies name and contentType for
        // each file.
        server.route(QStringLiteral("GET"), SetupFolder + name, [&server, name, contentType](const FakeRequest &) {
            return setupFile(server.state(), name, contentType);
        });
    }
}
