#pragma once
// The indexed database engine: everything the program, the tools and the
// layers above use of it. The layers below, bottom-up: format (files,
// status, settings, headers), pager (page stack, free chains, journal),
// calls (call frame, locks and the dialog area of shared use), btree and
// records, api (create, open, close, start) and check.
#include "isam/api/database_close.h"
#include "isam/api/database_create.h"
#include "isam/api/database_open.h"
#include "isam/api/engine_init.h"
#include "isam/btree/key_delete.h"
#include "isam/btree/key_insert.h"
#include "isam/btree/key_search.h"
#include "isam/calls/lock_operations.h"
#include "isam/calls/network_layer.h"
#include "isam/check/check_state.h"
#include "isam/check/checker.h"
#include "isam/format/dia_file.h"
#include "isam/format/engine_file.h"
#include "isam/format/engine_settings.h"
#include "isam/format/isam_file.h"
#include "isam/format/net_state.h"
#include "isam/format/status.h"
#include "isam/format/status_words.h"
#include "isam/pager/key_layout.h"
#include "isam/pager/page_stack.h"
#include "isam/records/change_group.h"
#include "isam/records/records.h"
#include "isam/records/var_records.h"
#include "isam/repair/repair.h"
