# The order of src's folders, and of the engine's layers inside src/isam:
# each entry names a folder and the folders its files may include directly.
# What those may include is allowed too, so every entry lists only the next
# folders down. Nothing may be included upwards and the table holds no
# circle; tests/build/include_order_check.cmake checks both, and the build
# makes the engine's library from the layer folders named here.
#
# The engine's layers, bottom-up:
#   format   engine files, status, settings, index page, key descriptor and
#            headers, the open database's record, the DIA file's mark
#   pager    page stack, free chains, key layout, the journal and its playback
#   calls    call protocol, network layer, dialog area, locks, publish, refresh
#   btree    key compare, tree pages, path, search, insert, delete and the
#            journal work of a key change
#   records  fixed and variable-length records and the frame of a record change
#   api      create, open, close, engine start and end
#   check    the structural checker
#   repair   the repair of a damaged database, from what the checker saw
#   isam     engine.h, the engine's one public face
set(DOVETAL_INCLUDE_ORDER
    "app: editor runs filedb isam"
    "editor: runs"
    "runs: filedb"
    "filedb: isam host"
    "host: ui"
    "isam: isam/api isam/repair"
    "isam/repair: isam/check"
    "isam/check: isam/btree isam/records"
    "isam/api: isam/records"
    "isam/records: isam/calls"
    "isam/btree: isam/calls"
    "isam/calls: isam/pager"
    "isam/pager: isam/format"
    "isam/format: platform"
    "ui: platform"
    "platform:")
