// The UI module in one include: canvases, rect transforms, graphics, widgets, layout
// groups, the event system, the immediate-mode GUI and UI tweens. The model only;
// the renderer draws it from Ui::DrawOrder() and Gui::Items().
#pragma once
#include "engine/ui/canvas.h"          // Canvas, CanvasScaler
#include "engine/ui/canvas_group.h"    // CanvasGroup, RectMask
#include "engine/ui/event_system.h"    // EventSystem: pointer delivery, HitTest, IsPointerOverUI
#include "engine/ui/graphic.h"         // Graphic, Text, Image, RawImage, Outline
#include "engine/ui/immediate.h"       // Gui::Button, Gui::Label for OnGUI
#include "engine/ui/layout.h"          // Vertical/Horizontal/GridLayoutGroup
#include "engine/ui/rect.h"            // Rect
#include "engine/ui/rect_transform.h"  // RectTransform
#include "engine/ui/scroll_rect.h"     // ScrollRect
#include "engine/ui/ui_draw.h"         // Ui::RefreshLayout, Ui::DrawOrder
#include "engine/ui/ui_event.h"        // BoundCall, UiEvent
#include "engine/ui/ui_tweens.h"       // UiTween::MoveBy, ColorTo, AlphaTo, FillTo, GroupAlphaTo
#include "engine/ui/widgets.h"         // Selectable, Button, Toggle, ToggleGroup, Slider, InputField
