/*
 * Builds the capped scroll area: the constructor takes away the frame, the background fills and
 * the horizontal bar and puts in a thin vertical bar. The size methods report the content's height
 * for a width, clipped to the cap.
 */
#include "ui/common/CappedScrollArea.h"

#include "ui/common/AccessibleScrollArea.h"
#include "ui/common/ThinScrollBar.h"

#include <algorithm>

CappedScrollArea::CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent)
    : QScrollArea(parent), m_maximumHeight(maximumHeight)
{
    // Done before anything asks for this area's accessible interface; later calls do nothing.
    AccessibleScrollArea::install();
    setFrameShape(QFrame::NoFrame);
    // Not a stop of the focus chain: the content decides whether it takes the focus.
    setFocusPolicy(Qt::NoFocus);
    // The content follows the viewport's width, so its height for that width is the height
    // reported here.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThinScrollBar(Qt::Vertical));
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CappedScrollArea::heightForWidth(int width) const
{
    const QWidget* content = widget();
    if (!content || content->isHidden())
        return 0;
    // Example: content wanting 300 pixels at width 400 with a cap of 200 gets 200, and the rest
    // scrolls.
    return std::min(content->heightForWidth(width), m_maximumHeight);
}

QSize CappedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    // Before the first layout the area's width is 0, so the content's preferred width is used
    // instead.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize CappedScrollArea::minimumSizeHint() const
{
    // The height comes from `heightForWidth`.
    return {0, 0};
}
