#pragma once
// The indexed database engine: everything the program and the layers above
// use of it.
#include "isam/call_protocol.h"
#include "isam/checker.h"
#include "isam/database.h"
#include "isam/engine_file.h"
#include "isam/isam_file.h"
#include "isam/key_delete.h"
#include "isam/key_insert.h"
#include "isam/key_search.h"
#include "isam/lock_operations.h"
#include "isam/net_state.h"
#include "isam/network_layer.h"
#include "isam/page_stack.h"
#include "isam/records.h"
#include "isam/status.h"
#include "isam/var_records.h"
