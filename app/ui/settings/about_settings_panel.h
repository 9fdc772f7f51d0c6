// AboutSettingsPanel: the About card. A centred block with the app's icon
// (72 x 72), the product name "Quillet" (22 pixels, bold) and the version line
// (13 pixels, grey); a divider; and the "Website" row with the web-site
// address as selectable text and a 40 x 40 tinted "arrowUpRight" button that
// runs the open action. The product name and the address are the same in
// every language.
#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace quillet {

class AppLocalizations;

class AboutSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  AboutSettingsPanel(const AppLocalizations& t, const QString& versionText,
                     const QString& websiteUrl, std::function<void()> onOpenWebsite,
                     QWidget* parent = nullptr);

  QLabel* versionLabel() const { return version_; }
  QLabel* websiteLabel() const { return website_; }
  QAbstractButton* openButton() const { return open_; }

 private:
  QLabel* version_;
  QLabel* website_;
  QAbstractButton* open_;
};

}  // namespace quillet
