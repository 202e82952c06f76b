#pragma once
// Easing curves as pure functions of progress t in [0, 1]; every curve gives
// 0 at t = 0 and 1 at t = 1. Back overshoots and elastic rings past 1 on the
// way; callers must not clamp the result.

namespace veldar {

enum class Trans { Linear, Sine, Quad, Cubic, Back, Elastic };
enum class EaseDir { In, Out, InOut };

float ease(Trans trans, EaseDir dir, float t);

}  // namespace veldar
