#include "app/WindowFade.h"

#include <algorithm>

bool WindowFade::Tick(bool clearlySeen) {
    m_target = clearlySeen ? kOpaque : kTranslucent;
    return StepTo(m_target, clearlySeen ? kFadeInStep : kFadeOutStep);
}

bool WindowFade::StepTo(int target, int step) {
    target = std::clamp(target, 0, kOpaque);
    if (m_opacity == target)
        return false;
    m_opacity = m_opacity < target ? std::min(m_opacity + step, target) : std::max(m_opacity - step, target);
    return true;
}
