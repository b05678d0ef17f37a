#pragma once
// The indexed database engine: everything the program and the layers above
// use of it.
#include "isam/calls/call_protocol.h"
#include "isam/check/checker.h"
#include "isam/api/database_open.h"
#include "isam/format/engine_file.h"
#include "isam/format/isam_file.h"
#include "isam/btree/key_delete.h"
#include "isam/btree/key_insert.h"
#include "isam/btree/key_search.h"
#include "isam/calls/lock_operations.h"
#include "isam/format/net_state.h"
#include "isam/calls/network_layer.h"
#include "isam/pager/page_stack.h"
#include "isam/records/records.h"
#include "isam/format/status.h"
#include "isam/records/var_records.h"
