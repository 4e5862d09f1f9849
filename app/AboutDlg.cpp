/*
 * Builds the About box at fixed pixel positions converted from dialog units, wires its links and
 * OK, and lets the user drag it by its background. Each link label carries its full address, which
 * LinkTarget and OpenLink read back by control id through Control. AboutDlg keeps one box for the
 * run and clears the global pointer when the box is destroyed, so a later call builds a new one.
 */
#include "app/AboutDlg.h"

#include "dialogs/UiPrompts.h"
#include "resources/ProductInfo.h"
#include "resources/ResourceImages.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

// Null until AboutDlg first runs, and set back to null by the destroyed handler there.
CTallowAboutDlg* g_aboutDlg = nullptr;

namespace {
// Dialog units of the box's template in pixels of its 8-point font.
QRect Dlu(int x, int y, int w, int h) {
    auto px = [](int v) { return (v * 3 + 1) / 2; };   // 6 px per 4 units
    auto py = [](int v) { return (v * 13 + 4) / 8; };  // 13 px per 8 units
    // Both conversions round to the nearest pixel. For example, the whole box, Dlu(0, 0, 263,
    // 166), comes out as (263 * 3 + 1) / 2 = 395 by (166 * 13 + 4) / 8 = 270 pixels.
    return QRect(px(x), py(y), px(w), py(h));
}
}  // namespace

CTallowAboutDlg::CTallowAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(tallow::product::kCaption);
    setFixedSize(Dlu(0, 0, 263, 166).size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_font = QFont(QStringLiteral("Arial"));
    m_font.setStyleHint(QFont::SansSerif);  // swiss family
    m_font.setPixelSize(15);
    m_font.setWeight(QFont::DemiBold);  // 600

    auto* banner = new QLabel(this);
    banner->setPixmap(tallow::res::AboutBanner());
    banner->setGeometry(Dlu(0, 0, 263, 52));
    banner->setScaledContents(true);

    m_product = new QLabel(tallow::product::kCaption, this);
    m_product->setObjectName(QStringLiteral("AboutProduct"));
    m_product->setFont(m_font);
    m_product->setGeometry(Dlu(51, 65, 199, 12));

    // Only the top-left of each rectangle is used, because MakeLink sizes the label to its text.
    // The website gets no prefix; the two e-mail links get mailto:.
    m_website = MakeLink(IDC_WEBSITE, QString(), tallow::product::kWebSiteUrl, QStringLiteral("Company website"),
                         Dlu(81, 81, 98, 11));
    m_support = MakeLink(IDC_SUPPORT, QStringLiteral("mailto:"), tallow::product::kSupportEmail,
                         QStringLiteral("Support email address"), Dlu(81, 91, 90, 12));
    m_sales = MakeLink(IDC_SALES, QStringLiteral("mailto:"), tallow::product::kSalesEmail,
                       QStringLiteral("Sales email address"), Dlu(81, 103, 81, 11));

    m_notice = new QLabel(tallow::product::kNoticeLine, this);
    m_notice->setObjectName(QStringLiteral("AboutNotice"));
    m_notice->setFont(m_font);
    m_notice->setGeometry(Dlu(35, 121, 208, 15));
    m_notice->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    auto* separator = new QLabel(QString(60, QLatin1Char('_')), this);
    separator->setGeometry(Dlu(21, 132, 223, 14));
    separator->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(Dlu(109, 146, 50, 16));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* CTallowAboutDlg::MakeLink(int id, const QString& prefix, const QString& target, const QString& tip,
                                  QRect rect) {
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("AboutLink%1").arg(id));
    // The unescaped address is kept as a property, so LinkTarget can return it without parsing the
    // label's HTML.
    link->setProperty("linkTarget", prefix + target);
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(prefix + target, target.toHtmlEscaped()));
    link->setToolTip(tip);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    link->move(rect.topLeft());
    link->adjustSize();  // sized to its text
    // The activated href is ignored; OpenLink looks the address up again by id.
    connect(link, &QLabel::linkActivated, this, [this, id] { OpenLink(id); });
    return link;
}

int CTallowAboutDlg::DoModal() { return exec(); }

QLabel* CTallowAboutDlg::Control(int id) const {
    switch (id) {
    case IDC_PRODUCT: return m_product;
    case IDC_WEBSITE: return m_website;
    case IDC_SUPPORT: return m_support;
    case IDC_SALES: return m_sales;
    case IDC_NOTICE: return m_notice;
    // The OK button, the banner, the separator and any unknown id give null.
    default: return nullptr;
    }
}

QString CTallowAboutDlg::LinkTarget(int id) const {
    const QLabel* link = Control(id);
    // A label without the property, such as the product or notice line, yields an empty string,
    // which OpenLink treats as nothing to open.
    return link ? link->property("linkTarget").toString() : QString();
}

void CTallowAboutDlg::OpenLink(int id) {
    const QString target = LinkTarget(id);
    if (!target.isEmpty()) tallow::ui::WebPages().OpenUrl(target);
}

// The box can be dragged by any point of its background.
void CTallowAboutDlg::mousePressEvent(QMouseEvent* event) {
    // The offset is measured from the frame's top-left, the point move() places, so the box stays
    // put under the cursor. Example: a press at (500, 300) with the frame at (400, 250) stores
    // (100, 50); moving to (520, 310) puts the frame at (420, 260).
    if (event->button() == Qt::LeftButton) m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CTallowAboutDlg::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

CTallowAboutDlg& AboutDlg(QWidget* parent) {
    if (!g_aboutDlg) {
        // The parent is used only here; later calls return the existing box whatever parent they
        // pass.
        g_aboutDlg = new CTallowAboutDlg(parent);
        QObject::connect(g_aboutDlg, &QObject::destroyed, [] { g_aboutDlg = nullptr; });
    }
    return *g_aboutDlg;
}
