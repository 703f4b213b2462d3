#pragma once
// The steps both site-key test files take on the settings store: save one site, read it back as the
// settings dialog does and as it stands in the store, and read a file's mode.
#include "platform/Registry.h"
#include "settings/Profile.h"
#include "settings/SettingNames.h"
#include "verify/VerifyConfig.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace sitestore {

// The first favourite site's URL as the store holds it (sealed password and all).
inline QString StoredUrl() {
    return GetProfileString(settings::kDestinationSites,
                            settings::SiteUrlName(settings::kFavoriteSiteCount, 0));
}

inline void SaveSite(const QString& url) {
    VerifyConfig config;
    config.SetSites({{true, url, QStringLiteral("ok")}});
    config.SaveVerifySettings();
    Registry::instance().flush();
}

// The first site's URL as the program reads it back (the password opened).
inline QString LoadedUrl() {
    VerifyConfig config;
    config.LoadVerifySettings();
    return config.sites().first().url;
}

// The permission bits of the path itself (not of a link's target); -1 when it is not there.
inline int Mode(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace sitestore
