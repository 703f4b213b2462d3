#pragma once
// The floating window's fade, as numbers: an opacity from 0 (clear) to 255 (opaque) that moves a
// step at a time toward its target. The window shows the opacity where the display can.
class WindowFade {
public:
    static constexpr int kOpaque = 255;
    static constexpr int kTranslucent = 80;
    static constexpr int kFadeInStep = 57;
    static constexpr int kFadeOutStep = 24;

    // One IDT_FADE tick: toward opaque by 57 while the window is to be seen clearly (the pointer
    // over it, a verification running), else toward 80 by 24. True when the opacity changed.
    bool Tick(bool clearlySeen);
    // One step of `step` toward `target` (limited to 0..255). True when the opacity changed.
    bool StepTo(int target, int step);

    int Opacity() const { return m_opacity; }
    // The target of the last tick.
    int Target() const { return m_target; }

private:
    int m_target = kOpaque;
    int m_opacity = kOpaque;
};
