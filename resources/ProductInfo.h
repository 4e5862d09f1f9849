/*
 * Holds the fixed texts the application uses: the window caption and version text, the key its
 * settings are stored under, the notice shown while a process is running, and the web pages and
 * mail addresses it refers to.
 */
#pragma once
// Fixed texts of the product and the vendor's addresses.
#include <QString>

namespace tallow::product {

inline const QString kCaption = QStringLiteral("Tallow MBOX File Viewer v18.0");
inline const QString kVersionText = QStringLiteral("v18.0");
// CProfile passes this to QSettings as its organization name, so changing it moves the profile to
// a new folder.
inline const QString kSettingsKey = QStringLiteral("TallowMBOXViewerV18.01");

inline const QString kBusyMessage = QStringLiteral("Please stop the running process to continue the process.");

// Vendor values of our own choosing.
inline const QString kWebSiteName = QStringLiteral("www.tallowmere-mail.example");
inline const QString kWebSiteUrl = QStringLiteral("https://www.tallowmere-mail.example/");
inline const QString kProductPageUrl = QStringLiteral("https://www.tallowmere-mail.example/mbox-file-viewer.html");
inline const QString kPurchasePageUrl = QStringLiteral("https://www.tallowmere-mail.example/buy/mbox-file-viewer.html");
inline const QString kSupportEmail = QStringLiteral("support@tallowmere-mail.example");
inline const QString kSalesEmail = QStringLiteral("sales@tallowmere-mail.example");
inline const QString kNoticeLine = QStringLiteral("Copyright Tallowmere Software");

}  // namespace tallow::product
