// Report-view device list on a QTreeView without tree decoration.
#include "devices/DeviceListTree.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>

#include "devices/DeviceImages.h"
#include "devices/DeviceModel.h"

// Draws each row's picture from its image index: the model holds no pictures, since it is also
// used where there is no display. The pictures are drawn when the first row is painted, not
// before the window's first frame, which shows another page: a row's size takes the picture's
// size from the view, never from the picture.
class DeviceListTree::Pictures : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // For a list on this background, drawn again at their next use.
  void setBackdrop(const QColor& backdrop) {
    m_backdrop = backdrop;
    m_images.clear();
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    m_painting = true;
    QStyledItemDelegate::paint(painter, option, index);
    m_painting = false;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != DeviceModel::DeviceColumn) return;
    const int image = index.data(DeviceModel::ImageIndexRole).toInt();
    if (image < 0 || image >= kDeviceImageCount) return;  // no picture for it
    option->features |= QStyleOptionViewItem::HasDecoration;
    if (!m_painting) return;
    if (m_images.isEmpty()) m_images = deviceImages(m_backdrop);
    option->icon = m_images.at(image);
  }

 private:
  QColor m_backdrop = Qt::white;
  mutable QList<QIcon> m_images;  // by image index
  mutable bool m_painting = false;
};

DeviceListTree::DeviceListTree(DeviceModel& devices, QWidget* parent)
    : QTreeView(parent), m_devices(devices), m_pictures(new Pictures(this)) {
  setItemDelegate(m_pictures);
  setModel(&devices);
  QItemSelectionModel* own = selectionModel();
  setSelectionModel(devices.selection());
  if (own != devices.selection()) own->deleteLater();
  setColumnWidth(DeviceModel::DeviceColumn, 250);
  setColumnWidth(DeviceModel::IndexColumn, 50);
  setColumnWidth(DeviceModel::SerialColumn, 100);
  setColumnWidth(DeviceModel::FirmwareColumn, 100);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setIconSize(QSize(16, 16));
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  // A rebuild repaints the list once, when it ends. The view lays its rows out on a timer of its
  // own, after the repaint the reset asks for, and that layout would paint the list a second
  // time: so it is laid out here, before the repaint.
  connect(&devices, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { setUpdatesEnabled(false); });
  connect(&devices, &QAbstractItemModel::modelReset, this, [this] {
    executeDelayedItemsLayout();
    setUpdatesEnabled(true);
  });
  followPalette();
}

QRect DeviceListTree::rowRect(int row) const {
  return visualRect(m_devices.index(row, DeviceModel::DeviceColumn))
      .united(visualRect(m_devices.index(row, DeviceModel::FirmwareColumn)));
}

// The selection stays as visible as with the focus when the focus moves elsewhere, and the
// pictures are drawn for the list's background: both follow a change of palette (a dark theme).
void DeviceListTree::followPalette() {
  QPalette pal = palette();
  const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
  const QColor highlightedText = pal.color(QPalette::Active, QPalette::HighlightedText);
  if (pal.color(QPalette::Inactive, QPalette::Highlight) != highlight ||
      pal.color(QPalette::Inactive, QPalette::HighlightedText) != highlightedText) {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, highlightedText);
    setPalette(pal);  // raises a PaletteChange of its own, which then finds nothing to do
  }
  m_pictures->setBackdrop(pal.color(QPalette::Base));
  viewport()->update();
}

void DeviceListTree::changeEvent(QEvent* event) {
  QTreeView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) followPalette();
}

void DeviceListTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit listDoubleClicked();
}
