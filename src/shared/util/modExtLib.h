#pragma once

// The shared helper module, one header per topic.
#include "shared/util/modExtLib_Address.h"
#include "shared/util/modExtLib_Colors.h"
#include "shared/util/modExtLib_Dates.h"
#include "shared/util/modExtLib_Files.h"
#include "shared/util/modExtLib_Html.h"
#include "shared/util/modExtLib_Registry.h"
#include "shared/util/modExtLib_System.h"
#include "shared/util/modExtLib_Text.h"
#include "shared/util/modExtLib_Window.h"
