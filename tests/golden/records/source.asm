* S-record cutting: 32 bytes a record, a new record at every ORG and after RMB,
* addresses and checksums, the S9 start address from END.
         ORG   $0100
THREE    FCB   1,2,3            S1060100010203F2
         ORG   $1000
         FILL  $E5,33           one record of 32 bytes, one of 1
         ORG   $1021            continues the address, still a new record
         FCB   $7E
         RMB   4
         FDB   $BEEF            after RMB: a record at 1026
         ORG   $2000
         BSZ   100              listed: 5 bytes; in the object: all 100
         END   $1234            S9031234B6
         FCB   $FF              never read
