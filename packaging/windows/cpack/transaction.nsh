; Only this program's files, and a run that ends whole or undone.
;
; The record, $INSTDIR\${RECORD}, lists the files an installation put into its folder, the
; record and uninstall.exe included, one path a line (UTF-16LE, lines of ";" are notes;
; the first names the release). A folder without a record (the ZIP unzipped by hand, an
; installation of 1.0.0) has as ours only those files of this package's own list that are
; there. Nothing else in the folder is moved, removed or looked at, and a folder is removed
; only when it is empty.
;
; A run that changes the folder first moves ours aside into ${ASIDE}, inside the folder
; (the same volume: no room needed), having listed them there in ${EARLIER_LIST}; once all
; are aside, it lists what it will write in ${NEW_LIST}. ${EARLIER_LIST} marks a run under
; way: the next run, installer or uninstaller, finds it before anything else, removes what
; the stopped run wrote and puts the earlier files back. A run becomes whole in one step,
; the point of no return: ${EARLIER_LIST} renamed to ${REMOVE_LIST}, after which what is
; aside is only to be removed, by this run or, stopped, by the next.

!define EARLIER_LIST "${ASIDE}\earlier.files"
!define NEW_LIST "${ASIDE}\new.files"
!define REMOVE_LIST "${ASIDE}\remove.files"

Var list_item    ; the path that ForEachListed gives its callback
Var list_base    ; the folder that the paths of a list are relative to
Var list_handle  ; a list being written
Var list_failed  ; the first file a callback could not handle, or ""
Var held_file    ; HeldFile's finding

; The lines of this package's list, with the two files the installer adds.
!macro WRITE_PACKAGE_LIST handle
    !insertmacro WRITE_PACKAGE_FILES ${handle}
    FileWriteUTF16LE ${handle} "uninstall.exe$\r$\n"
    FileWriteUTF16LE ${handle} "${RECORD}$\r$\n"
!macroend

; A file of ours that could not be put back: the folder is not whole. Says which, and that
; the next run finishes the job; exit status 3.
!macro NOT_WHOLE file
    MessageBox MB_OK|MB_ICONSTOP "이전 상태로 되돌리다가 다음 파일을 제자리에 옮기지 못했습니다.$\r$\n$\r$\n${file}$\r$\n$\r$\n그 파일을 연 프로그램을 닫은 뒤 ${RUN_AGAIN}$\r$\n그러면 남은 파일을 마저 되돌려 놓습니다." /SD IDOK
    SetErrorLevel 3
    Quit
!macroend

!macro TRANSACTION_FUNCTIONS un
    !insertmacro FOR_INSTALLER_OR_UNINSTALLER "${un}"
    ; Calls the function whose address is on top of the stack once for each path of the
    ; list file below it, with the path in $list_item. A copy is read, so that the list
    ; (a record among the files it lists) is not held open while the callback runs.
    Function ${un}ForEachListed
        Exch $1
        Exch
        Exch $0
        Push $2
        Push $3
        InitPluginsDir
        System::Call 'kernel32::CopyFileW(w r0, w "$PLUGINSDIR\listed.files", i 0) i .r2'
        IntCmp $2 0 done
        ClearErrors
        FileOpen $2 "$PLUGINSDIR\listed.files" r
        IfErrors done
        next:
            ClearErrors
            FileReadUTF16LE $2 $3
            IfErrors close
            trim:
                StrCpy $0 $3 1 -1
                StrCmp $0 "$\n" +2
                StrCmp $0 "$\r" 0 +3
                StrCpy $3 $3 -1
                Goto trim
            StrCmp $3 "" next
            StrCpy $0 $3 1
            StrCmp $0 ";" next
            StrCpy $list_item $3
            Call $1
            Goto next
        close:
        FileClose $2
        done:
        Pop $3
        Pop $2
        Pop $0
        Pop $1
    FunctionEnd

    ; Pushes the folder that holds the path on the stack.
    Function ${un}ParentFolder
        Exch $0
        Push $1
        Push $2
        StrLen $1 $0
        back:
            IntOp $1 $1 - 1
            IntCmp $1 0 top top
            StrCpy $2 $0 1 $1
            StrCmp $2 "\" 0 back
        top:
        StrCpy $0 $0 $1
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Removes the folders that held the file at the path on the stack, up to $list_base,
    ; each only if it is empty.
    Function ${un}RemoveEmptyParents
        Exch $0
        Push $1
        Push $2
        up:
            Push $0
            Call ${un}ParentFolder
            Pop $0
            StrLen $1 $list_base
            StrLen $2 $0
            IntCmp $2 $1 done done
            ClearErrors
            RMDir $0
            IfErrors done up
        done:
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; In RemoveEmptiedFolders.
    Function ${un}RemoveParentsOfListed
        Push "$list_base\$list_item"
        Call ${un}RemoveEmptyParents
    FunctionEnd

    ; After the point of no return: the folders of the folder that held only the earlier
    ; files, now empty.
    Function ${un}RemoveEmptiedFolders
        Push $0
        StrCpy $list_base $INSTDIR
        Push "$INSTDIR\${REMOVE_LIST}"
        GetFunctionAddress $0 ${un}RemoveParentsOfListed
        Push $0
        Call ${un}ForEachListed
        Pop $0
    FunctionEnd

    ; Removes every empty folder in the folder on the stack, then the folder if it is empty:
    ; for ${ASIDE}, which holds ours only.
    Function ${un}RemoveEmptyFolders
        Exch $0
        Push $1
        Push $2
        FindFirst $1 $2 "$0\*"
        next:
            StrCmp $2 "" done
            StrCmp $2 "." another
            StrCmp $2 ".." another
            IfFileExists "$0\$2\*.*" 0 another
                Push "$0\$2"
                Call ${un}RemoveEmptyFolders
            another:
            FindNext $1 $2
            Goto next
        done:
        FindClose $1
        RMDir $0
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; Pushes 1 for a path that a package without the ADB files leaves where it is (a
    ; user's own adb.exe and its DLLs), 0 otherwise.
    Function ${un}KeptAdbFile
        Exch $0
!ifndef WITH_ADB_FILES
        !insertmacro FOR_EACH_ADB_FILE KEEP_ADB_FILE
!endif
        StrCpy $0 0
        Goto done
        kept:
        StrCpy $0 1
        done:
        Exch $0
    FunctionEnd

    ; Pushes the list of this program's files in $INSTDIR: its record, or this package's.
    Function ${un}OursList
        Push $0
        Push $1
        StrCpy $0 "$INSTDIR\${RECORD}"
        IfFileExists $0 done
        InitPluginsDir
        StrCpy $0 "$PLUGINSDIR\package.files"
        FileOpen $1 $0 w
        !insertmacro WRITE_PACKAGE_LIST $1
        FileClose $1
        done:
        Pop $1
        Exch $0
    FunctionEnd

    ; For a callback of ForEachListed: pushes 1 when $list_item is a file of ours that is in
    ; $INSTDIR to be handled, 0 for one that is not there, a folder of that name, the
    ; uninstaller's own image (run in the folder with _?=) or a kept ADB file.
    Function ${un}ListedFileThere
        Push $0
        StrCpy $0 0
        StrCmp "$INSTDIR\$list_item" $EXEPATH done
        IfFileExists "$INSTDIR\$list_item" 0 done
        IfFileExists "$INSTDIR\$list_item\*.*" done
        Push $list_item
        Call ${un}KeptAdbFile
        Pop $0
        IntOp $0 1 - $0
        done:
        Exch $0
    FunctionEnd

    ; In SetAside: lists a file of ours that is there.
    Function ${un}ListIfThere
        Push $0
        Call ${un}ListedFileThere
        Pop $0
        StrCmp $0 1 0 done
        ClearErrors
        FileWriteUTF16LE $list_handle "$list_item$\r$\n"
        IfErrors 0 done
            StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}"
        done:
        Pop $0
    FunctionEnd

    ; In SetAside: moves a listed file into ${ASIDE}, until one cannot be moved.
    Function ${un}MoveAside
        Push $0
        StrCmp $list_failed "" 0 done
        Push "$INSTDIR\${ASIDE}\$list_item"
        Call ${un}ParentFolder
        Pop $0
        CreateDirectory $0
        ClearErrors
        Rename "$INSTDIR\$list_item" "$INSTDIR\${ASIDE}\$list_item"
        IfErrors 0 done
            StrCpy $list_failed "$INSTDIR\$list_item"
        done:
        Pop $0
    FunctionEnd

    ; In PutBack: moves a file back from ${ASIDE}, over a new one in its place.
    Function ${un}MoveBack
        Push $0
        IfFileExists "$INSTDIR\${ASIDE}\$list_item" 0 done
        Push "$INSTDIR\$list_item"
        Call ${un}ParentFolder
        Pop $0
        CreateDirectory $0
        Delete "$INSTDIR\$list_item"
        ClearErrors
        Rename "$INSTDIR\${ASIDE}\$list_item" "$INSTDIR\$list_item"
        IfErrors 0 done
            StrCmp $list_failed "" 0 done
            StrCpy $list_failed "$INSTDIR\$list_item"
        done:
        Pop $0
    FunctionEnd

    ; In DeleteNew: pushes 1 when ${EARLIER_LIST} names $list_item, 0 otherwise. Read here
    ; itself, as ForEachListed is reading its own list meanwhile.
    Function ${un}EarlierListed
        Push $0
        Push $1
        Push $2
        StrCpy $0 0
        ClearErrors
        FileOpen $1 "$INSTDIR\${EARLIER_LIST}" r
        IfErrors done
        next:
            ClearErrors
            FileReadUTF16LE $1 $2
            IfErrors close
            StrCmp $2 "$list_item$\r$\n" 0 next
            StrCpy $0 1
        close:
        FileClose $1
        done:
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; In DeleteNew: removes a file that the failed or stopped run wrote. Where the earlier
    ; release had a file of that name, it is the new one only while the earlier one is
    ; still aside: one already put back stays.
    Function ${un}DeleteWritten
        Push $0
        IfFileExists "$INSTDIR\${ASIDE}\$list_item" written
        Call ${un}EarlierListed
        Pop $0
        StrCmp $0 1 done
        written:
        Call ${un}DeleteListed
        done:
        Pop $0
    FunctionEnd

    ; Removes a listed file from $list_base, and the folders that held it once empty.
    Function ${un}DeleteListed
        Delete "$list_base\$list_item"
        Push "$list_base\$list_item"
        Call ${un}RemoveEmptyParents
    FunctionEnd

    ; Moves this program's files in $INSTDIR into ${ASIDE}, listed there first. $list_failed
    ; is "" when all are aside; otherwise the file that could not be moved or the list
    ; that could not be written, and then what was moved is back (or the run has quit as
    ; not whole).
    Function ${un}SetAside
        Push $0
        StrCpy $list_failed ""
        ClearErrors
        CreateDirectory "$INSTDIR\${ASIDE}"
        IfErrors 0 +3
            StrCpy $list_failed "$INSTDIR\${ASIDE}"
            Goto done
        ; What is there, listed whole before the list is put in place.
        ClearErrors
        FileOpen $list_handle "$INSTDIR\${EARLIER_LIST}.new" w
        IfErrors unlisted
        Call ${un}OursList
        GetFunctionAddress $0 ${un}ListIfThere
        Push $0
        Call ${un}ForEachListed
        FileClose $list_handle
        StrCmp $list_failed "" 0 unlisted
        ClearErrors
        Rename "$INSTDIR\${EARLIER_LIST}.new" "$INSTDIR\${EARLIER_LIST}"
        IfErrors unlisted
        Push "$INSTDIR\${EARLIER_LIST}"
        GetFunctionAddress $0 ${un}MoveAside
        Push $0
        Call ${un}ForEachListed
        StrCmp $list_failed "" done
        Push $list_failed
        Call ${un}PutBack
        Pop $0
        StrCmp $0 "" 0 not_whole
        Pop $list_failed
        Goto done
        not_whole:
        !insertmacro NOT_WHOLE $0
        unlisted:
        StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}"
        Delete "$INSTDIR\${EARLIER_LIST}.new"
        Push "$INSTDIR\${ASIDE}"
        Call ${un}RemoveEmptyFolders
        done:
        Pop $0
    FunctionEnd

    ; Puts what ${EARLIER_LIST} names back from ${ASIDE}, every one that can be. Pushes ""
    ; when all are back, the lists and ${ASIDE} then gone; otherwise the first file that
    ; could not be put back, with the lists kept for the next run.
    Function ${un}PutBack
        Push $0
        StrCpy $list_failed ""
        Push "$INSTDIR\${EARLIER_LIST}"
        GetFunctionAddress $0 ${un}MoveBack
        Push $0
        Call ${un}ForEachListed
        StrCmp $list_failed "" 0 done
        Delete "$INSTDIR\${NEW_LIST}"
        Delete "$INSTDIR\${EARLIER_LIST}"
        Push "$INSTDIR\${ASIDE}"
        Call ${un}RemoveEmptyFolders
        done:
        StrCpy $0 $list_failed
        Exch $0
    FunctionEnd

    ; Removes what ${NEW_LIST} names from the folder: what a failed or stopped run wrote.
    Function ${un}DeleteNew
        Push $0
        StrCpy $list_base $INSTDIR
        Push "$INSTDIR\${NEW_LIST}"
        GetFunctionAddress $0 ${un}DeleteWritten
        Push $0
        Call ${un}ForEachListed
        Pop $0
    FunctionEnd

    ; After the point of no return: removes what ${REMOVE_LIST} names from ${ASIDE}, and
    ; ${ASIDE} once empty. A file held with full sharing (an indexer) goes only once it is
    ; let go: ${ASIDE}, which then holds nothing but such files, goes to the temporary
    ; files, out of the program folder.
    Function ${un}FinishAside
        Push $0
        StrCpy $list_base "$INSTDIR\${ASIDE}"
        Push "$INSTDIR\${REMOVE_LIST}"
        GetFunctionAddress $0 ${un}DeleteListed
        Push $0
        Call ${un}ForEachListed
        StrCpy $list_base $INSTDIR
        Delete "$INSTDIR\${NEW_LIST}"
        Delete "$INSTDIR\${REMOVE_LIST}"
        StrCpy $0 0
        again:
            Push "$INSTDIR\${ASIDE}"
            Call ${un}RemoveEmptyFolders
            IfFileExists "$INSTDIR\${ASIDE}\*.*" 0 done
            IntOp $0 $0 + 1
            Sleep 200
            IntCmp $0 10 0 again
        ; One left there by an earlier run holds such files too, gone once let go.
        Push "$TEMP\playstore-recovery${ASIDE}"
        Call ${un}RemoveEmptyFolders
        Rename "$INSTDIR\${ASIDE}" "$TEMP\playstore-recovery${ASIDE}"
        done:
        Pop $0
    FunctionEnd

    ; The point of no return: what is aside is the earlier release's, to be removed.
    Function ${un}Commit
        ClearErrors
        Rename "$INSTDIR\${EARLIER_LIST}" "$INSTDIR\${REMOVE_LIST}"
    FunctionEnd

    ; A run stopped midway in $INSTDIR (power cut, Task Manager), before anything else:
    ; finished when it had become whole, undone when not. Quits as not whole when a file
    ; cannot be put back.
    Function ${un}Recover
        Push $0
        IfFileExists "$INSTDIR\${ASIDE}\*.*" 0 done
        IfFileExists "$INSTDIR\${REMOVE_LIST}" 0 open
            Call ${un}FinishAside
            Goto done
        open:
        IfFileExists "$INSTDIR\${EARLIER_LIST}" 0 bare
            Call ${un}DeleteNew
            Call ${un}PutBack
            Pop $0
            StrCmp $0 "" done
            !insertmacro NOT_WHOLE $0
        bare: ; stopped before it had moved anything
            Delete "$INSTDIR\${EARLIER_LIST}.new"
            Push "$INSTDIR\${ASIDE}"
            Call ${un}RemoveEmptyFolders
        done:
        Pop $0
    FunctionEnd
!macroend
; In KeptAdbFile: on to "kept" for the ADB file's name.
!macro KEEP_ADB_FILE name
    StrCmp $0 ${name} kept
!macroend
