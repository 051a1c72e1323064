/*
 * Sorts a clicked link into a page jump, a confirmed web open, a refusal or nothing. The address
 * is judged first, so a link that has one never goes to a page.
 */
#include "core/PdfLinkPolicy.h"

TPdfLinkDecision DecidePdfLink(const TPdfPageLink &link, int pageCount)
{
    if (!link.Url.isEmpty()) {
        const QString scheme = link.Url.scheme().toLower();
        const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                         && link.Url.isValid() && !link.Url.host().isEmpty();
        return {web ? TPdfLinkAction::OpenAfterConfirm : TPdfLinkAction::Refuse, link.Url, -1};
    }
    if (link.Page >= 0 && link.Page < pageCount)
        return {TPdfLinkAction::GoToPage, {}, link.Page};
    return {};
}
